#include "core/components/provider-youtube/tool_process.h"

#include <algorithm>
#include <string_view>

#include "core/components/shared/tool_run.h"

namespace zevo::core::youtube {

// The shared runner does the process work (its own process group, the limit
// counted until the tool has exited); this keeps the provider's contract of
// reading all output and keeping at most `max_output` bytes of it.
std::expected<ToolOutput, std::string> run_tool(const std::filesystem::path& program,
                                                const std::vector<std::string>& args, ToolLimits limits) {
  ToolOutput result;
  auto run = core::run_tool(
      program, args,
      [&](std::string_view piece) {
        const size_t room = limits.max_output > result.out.size() ? limits.max_output - result.out.size() : 0;
        result.out.append(piece.substr(0, std::min(room, piece.size())));
        return true;
      },
      limits.timeout);
  if (!run) return std::unexpected(std::move(run.error()));
  result.exit_code = run->exit_code;
  result.err = std::move(run->err);
  if (result.err.size() > limits.max_output) result.err.resize(limits.max_output);
  return result;
}

}  // namespace zevo::core::youtube
