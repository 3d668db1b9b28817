#pragma once
// Runs an external tool (yt-dlp, ffmpeg, flac) with an argument vector, never
// a shell: stdin from /dev/null, stdout handed to a callback or collected,
// stderr kept up to 64 KiB for the error text, under a time limit after which
// the tool and everything it started (its own process group) is killed.
// Blocks the calling thread; any thread may call it.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zevo::core {

struct ToolRun {
  int exit_code = -1;    // -1 when it ended by a signal
  std::string err;       // the start of its stderr
  bool stopped = false;  // the callback asked to stop (the tool was killed)
};

// argv[0] is `program`. `on_out` gets stdout as it arrives; false stops the
// tool. Fails with a text when it cannot start or passes `limit` (counted
// until the tool has exited, not only until it closes its output).
std::expected<ToolRun, std::string> run_tool(const std::filesystem::path& program,
                                             const std::vector<std::string>& args,
                                             const std::function<bool(std::string_view)>& on_out,
                                             std::chrono::milliseconds limit);

// The same, collecting stdout (at most `max_out` bytes; more stops the tool).
std::expected<std::pair<ToolRun, std::string>, std::string> run_tool_collect(
    const std::filesystem::path& program, const std::vector<std::string>& args,
    std::chrono::milliseconds limit, size_t max_out = 1u << 20);

}  // namespace zevo::core
