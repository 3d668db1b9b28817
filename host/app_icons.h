#pragma once
// Where the host finds its icons: `data/zevo_assets/assets/icons` beside the
// executable's real path. Never the current directory, so a file planted in
// the directory the program is started from cannot become its icon.

#include <chrono>
#include <filesystem>
#include <optional>

typedef struct _GtkWindow GtkWindow;

namespace zevo::host {

inline constexpr const char kIconFile[] = "zevo_app_icon.png";
inline constexpr const char kFallbackIconFile[] = "a_violet.png";
inline constexpr const char kSystemIconFile[] =
    "/usr/share/icons/hicolor/256x256/apps/com.quorvan.zevo_music.png";

// The icons directory below `base` when it holds one of the two icon files.
std::optional<std::filesystem::path> icons_dir_below(const std::filesystem::path& base);

// icons_dir_below(the executable's directory).
std::optional<std::filesystem::path> resolve_app_icons_dir();

// The window icon file: from the icons directory, else the system icon when
// it exists, else none.
std::optional<std::filesystem::path> window_icon_file();

// Decodes and scales the window icons from `file` (window_icon_file() in the
// program) on a thread of their own, to be ready when the window is made.
// Once per process, before set_window_icons; none when `file` is empty.
// The thread touches only GdkPixbuf, which register_start_up_thread_types()
// registers first.
void start_loading_window_icons(std::optional<std::filesystem::path> file);

// Whether the icons start_loading_window_icons() began are loaded, waiting
// up to `wait` for them; false when none were begun.
bool window_icons_loaded(std::chrono::milliseconds wait);

// Sets the window's icon list (256, 128, 64, 48, 32, 16 px): the icons
// start_loading_window_icons() loaded when that ran (waiting for them if need
// be), else those of window_icon_file(); logs a warning and keeps the icon name when the
// file cannot be read.
void set_window_icons(GtkWindow* window);

}  // namespace zevo::host
