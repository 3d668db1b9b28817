/*
 * Opens a native file dialog and lets a coroutine wait for the answer. pick_file puts the promise
 * and the dialog in a heap-allocated Pick, shows the dialog and suspends; on_response completes
 * the promise and deletes the Pick.
 */
#include "toolkit/plugins/file_picker.h"

#include <gtk/gtk.h>

#include "toolkit/async/gobject_ref.h"
#include "toolkit/plugins/gtk_theme/gtk_theme.h"

namespace zevo::kit {
namespace {
struct Pick {
  Completer<std::optional<std::filesystem::path>> done;
  // The reference that keeps the dialog alive while it is open; GTK does not own a native chooser
  // on the caller's behalf.
  GRef<GtkFileChooserNative> dialog;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* pick = static_cast<Pick*>(data);
  std::optional<std::filesystem::path> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Null when the choice has no local path, so an accepted dialog can also answer none.
    if (gchar* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = std::filesystem::path(f);
      g_free(f);
    }
  }
  // Done before the delete, so that no later response can reach a freed Pick.
  g_signal_handlers_disconnect_by_data(dialog, pick);
  pick->done.complete(chosen);
  delete pick;  // drops our reference to the dialog
}
}  // namespace

Task<std::optional<std::filesystem::path>> pick_file(FilePickerMode mode, FilePickerOptions options) {
  GtkFileChooserAction action = mode == FilePickerMode::save     ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : mode == FilePickerMode::folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                                 : GTK_FILE_CHOOSER_ACTION_OPEN;
  // Without a portal GTK draws the chooser itself, in its own theme.
  ensure_gtk_theme();
  auto* pick = new Pick;
  pick->dialog = GRef<GtkFileChooserNative>::adopt(
      gtk_file_chooser_native_new(options.title.c_str(), nullptr, action, nullptr, nullptr));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(pick->dialog.get());
  for (const auto& f : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    // A file passes the filter when it matches at least one of its patterns, so "*.png" and
    // "*.jpg" in one filter show both kinds.
    for (const auto& p : f.patterns) gtk_file_filter_add_pattern(filter, p.c_str());
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
  if (mode == FilePickerMode::save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!options.suggested_name.empty()) gtk_file_chooser_set_current_name(chooser, options.suggested_name.c_str());
  }
  if (options.folder) gtk_file_chooser_set_current_folder(chooser, options.folder->c_str());
  // Taken before the dialog is shown, because on_response deletes pick and with it the promise;
  // after that only the future may be used.
  Future<std::optional<std::filesystem::path>> answer = pick->done.future();
  g_signal_connect(pick->dialog.get(), "response", G_CALLBACK(on_response), pick);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(pick->dialog.get()));
  co_return co_await std::move(answer);
}

}  // namespace zevo::kit
