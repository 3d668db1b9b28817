/*
 * Locates the icon image beside the executable, or the system copy, and turns it into the list of
 * sizes GTK wants for a window. The decoding can start early on a worker thread; the future in
 * early_icons() carries the finished list to set_window_icons(), which takes it out. If no load
 * was begun, or its result was already taken, the same decoding runs on the calling thread
 * instead.
 */
#include "host/app_icons.h"

#include <gtk/gtk.h>

#include <future>

#include "toolkit/engine/ui_library.h"

namespace zevo::host {

namespace fs = std::filesystem;

std::optional<fs::path> icons_dir_below(const fs::path& base) {
  fs::path dir = base / "data" / "zevo_assets" / "assets" / "icons";
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable directory from throwing; it simply
  // counts as no file.
  if (fs::is_regular_file(dir / kIconFile, ec) || fs::is_regular_file(dir / kFallbackIconFile, ec)) {
    return dir;
  }
  return std::nullopt;
}

std::optional<fs::path> resolve_app_icons_dir() {
  auto exe_dir = kit::executable_dir();
  if (!exe_dir) return std::nullopt;
  return icons_dir_below(*exe_dir);
}

std::optional<fs::path> window_icon_file() {
  std::error_code ec;
  if (auto dir = resolve_app_icons_dir()) {
    if (fs::is_regular_file(*dir / kIconFile, ec)) return *dir / kIconFile;
    if (fs::is_regular_file(*dir / kFallbackIconFile, ec)) return *dir / kFallbackIconFile;
  }
  if (fs::is_regular_file(kSystemIconFile, ec)) return fs::path(kSystemIconFile);
  return std::nullopt;
}

namespace {

// The icon file decoded and scaled to every size; nullptr when there is none
// or it cannot be read (a warning says why). Plain GdkPixbuf work, which any
// thread may do.
GList* load_window_icons(const std::optional<fs::path>& file) {
  if (!file) return nullptr;
  GError* error = nullptr;
  GdkPixbuf* icon = gdk_pixbuf_new_from_file(file->c_str(), &error);
  if (!icon) {
    g_warning("Failed to load window icon from %s: %s", file->c_str(),
              error && error->message ? error->message : "unknown error");
    g_clear_error(&error);
    return nullptr;
  }
  GList* icons = nullptr;
  for (int size : {256, 128, 64, 48, 32, 16}) {
    GdkPixbuf* scaled = gdk_pixbuf_scale_simple(icon, size, size, GDK_INTERP_BILINEAR);
    if (scaled) icons = g_list_append(icons, scaled);
  }
  // If every scaling failed, the unscaled image serves alone. It needs a reference of its own
  // because the next line drops the first one.
  if (!icons) icons = g_list_append(icons, g_object_ref(icon));
  g_object_unref(icon);
  return icons;
}

std::future<GList*>& early_icons() {
  static std::future<GList*> icons;
  return icons;
}

}  // namespace

void start_loading_window_icons(std::optional<fs::path> file) {
  // Replacing a pending std::async future would block until its thread ended, so a second call
  // does nothing while a result is untaken.
  if (!early_icons().valid())
    early_icons() = std::async(std::launch::async, load_window_icons, std::move(file));
}

bool window_icons_loaded(std::chrono::milliseconds wait) {
  return early_icons().valid() && early_icons().wait_for(wait) == std::future_status::ready;
}

void set_window_icons(GtkWindow* window) {
  GList* icons = nullptr;
  if (early_icons().valid()) {
    // get() waits for the worker and leaves the future invalid, so the list is handed over once
    // and a later window decodes the file again.
    icons = early_icons().get();
  } else {
    icons = load_window_icons(window_icon_file());
  }
  if (!icons) return;
  gtk_window_set_icon_list(window, icons);
  // The window holds its own references, so the list and ours are released here.
  g_list_free_full(icons, g_object_unref);
}

}  // namespace zevo::host
