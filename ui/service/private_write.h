#pragma once
// Whole-file writes of the service client's private files: the temporary
// file is created exclusively (O_EXCL, O_NOFOLLOW) with mode 0600, written,
// flushed to disk and renamed over the target; on failure it is removed.

#include <filesystem>
#include <string>
#include <string_view>

namespace zevo::ui {

// `temp` must be in the target's folder. Throws std::system_error.
void writeFileVia(const std::filesystem::path& target, const std::filesystem::path& temp,
                  std::string_view data);

// Creates `dir` with its parents; the last component is made (or narrowed
// to) mode 0700 and must be a real folder owned by us. Throws
// std::system_error.
void ensurePrivateDir(const std::filesystem::path& dir);

// The whole file; throws std::system_error.
std::string readWholeFile(const std::filesystem::path& file);

}  // namespace zevo::ui
