#pragma once
// Runs an external tool with an argument vector (never a shell), stdin from
// /dev/null, stdout and stderr captured up to a limit, under a time limit.
// Blocks the calling thread.

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zevo::core::youtube {

struct ToolOutput {
  int exit_code = -1;  // -1 when killed by a signal
  std::string out;
  std::string err;
};

struct ToolLimits {
  std::chrono::milliseconds timeout{60'000};
  size_t max_output = 4u << 20;  // stdout; the rest is read and dropped (stderr: its start)
};

// argv[0] is `program` itself; `args` follow. Fails with a text when the
// tool can't be started or ran past the time limit, counted until it has
// exited (it is then killed with everything it started).
std::expected<ToolOutput, std::string> run_tool(const std::filesystem::path& program,
                                                const std::vector<std::string>& args, ToolLimits limits = {});

}  // namespace zevo::core::youtube
