#pragma once
// Whole-file writes of private data: "<name>.tmp" is created exclusively
// with mode 0600 (never a moment with wider rights, never through a link),
// written, flushed and renamed over the target.

#include <filesystem>
#include <string_view>

namespace zevo::kit {

// Throws PluginError with the system's message when any step fails; a
// half-written temporary file is removed.
void write_private_file(const std::filesystem::path& target, std::string_view data);

}  // namespace zevo::kit
