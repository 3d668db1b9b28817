/*
 * Reads the clipboard through GTK, over one display connection that the first call opens and later
 * calls share, whatever `display` they pass; a failed opening is remembered too.
 */
#include "tests/support/x_clipboard.h"

#include <gtk/gtk.h>

namespace zevo::test {

std::optional<std::vector<std::uint8_t>> clipboard_contents(const std::string& display,
                                                            const std::string& target) {
  // GTK opens its default display from DISPLAY: the test's X server.
  static GdkDisplay* open = [&]() -> GdkDisplay* {
    // Must come before gtk_init_check, which reads DISPLAY.
    g_setenv("DISPLAY", display.c_str(), TRUE);
    gdk_set_allowed_backends("x11");
    return gtk_init_check(nullptr, nullptr) ? gdk_display_get_default() : nullptr;
  }();
  if (!open) return std::nullopt;
  GtkClipboard* clip = gtk_clipboard_get_for_display(open, GDK_SELECTION_CLIPBOARD);
  // Runs the main loop while it waits, so other callbacks of this process may run in here.
  GtkSelectionData* data =
      gtk_clipboard_wait_for_contents(clip, gdk_atom_intern(target.c_str(), FALSE));
  if (!data) return std::nullopt;
  gint length = 0;
  const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
  std::optional<std::vector<std::uint8_t>> out;
  // Contents of zero length also come back as none.
  if (bytes && length > 0) out = std::vector<std::uint8_t>(bytes, bytes + length);
  gtk_selection_data_free(data);
  return out;
}

}  // namespace zevo::test
