#pragma once
// Opens web links and the program's own links with the desktop's handler
// (xdg-open, given the URL as one argument; never a shell).

#include <filesystem>
#include <string>
#include <string_view>

namespace zevo::kit {

// The schemes handed to the desktop: "http", "https" and the program's own.
inline constexpr std::string_view kAppScheme = "redadarur";

// True for an absolute URL whose scheme is allowed (ASCII case-insensitive)
// and that carries no control characters.
bool is_launchable_url(std::string_view url);

// Throws PluginError for a refused URL or when xdg-open cannot be started.
void launch_url(const std::string& url);

// Opens an existing local folder or file (the download folder) with xdg-open.
// Throws PluginError when it does not exist or cannot be opened.
void open_local_path(const std::filesystem::path& path);

}  // namespace zevo::kit
