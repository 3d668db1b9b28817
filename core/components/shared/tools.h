#pragma once
// Lookup of the external tools the providers run (yt-dlp, ffmpeg), and of
// the optional local music API service.
//
// Tools come only from "bin" under a base directory (the install directory
// of libzevo_core by default) and then from the absolute folders of PATH
// (the system's packages). Nothing is ever downloaded and run; the current
// directory is never searched (an empty or relative PATH entry is skipped).
//
// Threads: every function may be called from any thread. ensure_local_music_api
// blocks for its probe (at most about a second and a half); the background
// probe's two calls never wait for it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zevo::core {

// The optional paths of the two tools.
struct ToolPaths {
  std::optional<std::filesystem::path> yt_dlp;
  std::optional<std::filesystem::path> ffmpeg;

  bool operator==(const ToolPaths&) const = default;
};

// The folder that holds libzevo_core (found with dladdr on code of this
// library; the test executable's folder when the core is linked statically).
// Empty when it cannot be found.
std::filesystem::path install_dir();

// The directory tools are looked up under: `base_dir` when it is not empty,
// else install_dir().
std::filesystem::path tool_base_dir(const std::filesystem::path& base_dir);

// `name` as an executable regular file in tool_base_dir(base_dir)/"bin",
// else in the first absolute folder of PATH that has it; nothing when none
// has it. `name` must be a plain file name (no "/"), else nothing.
std::optional<std::filesystem::path> find_tool(const std::filesystem::path& base_dir,
                                               std::string_view name);

// yt-dlp and ffmpeg for the SoundCloud provider; never fails.
ToolPaths find_sc_tools(const std::filesystem::path& base_dir);
// yt-dlp and ffmpeg for the YouTube provider, and asks for the background
// probe of the local music API service under base_dir; never fails.
ToolPaths find_yt_tools(const std::filesystem::path& base_dir);

// The local music API service's base URL without a trailing "/":
// $QUORVANE_API_URL, else "http://127.0.0.1:8000".
std::string local_music_api_url();

// Checks whether the local music API service answers (any HTTP answer to a
// GET of its base URL within 1.5 s). When it does not, and its base URL is
// on the loopback interface, and tool_base_dir(base_dir)/bin holds the
// service's launcher "zevo-music-api" (never one from PATH or a download),
// starts that launcher once per process, detached, with no arguments.
// Answers whether the service answered. Never fails.
bool ensure_local_music_api(const std::filesystem::path& base_dir = {});

// The answer of the last ensure_local_music_api probe (false before any).
bool local_music_api_available();

// The background probe: ensure_local_music_api runs once per process on one
// of the core runtime's blocking threads, as soon as both calls below have
// come, in either order. The YouTube provider asks for it as it is made (the
// last folder asked for is the one probed); init_library lets it go once the
// library is up, so neither the providers nor the library's opening wait for
// the service or for libcurl to load.
//
// An exit that comes while the probe runs waits for it, its request
// cancelled (within about 0.1 s), and a probe not yet begun never begins:
// libcurl is never opened or used while the libraries' destructors run at
// exit. A probe cut short so starts nothing.
void ask_for_local_music_api_probe(const std::filesystem::path& base_dir);
void let_local_music_api_probe_run();

}  // namespace zevo::core
