#pragma once
// Private folders and files of the core: whatever the core creates for its
// own data is 0700 (folders) or 0600 (files), whatever the umask says.

#include <filesystem>
#include <system_error>

namespace zevo::core {

// Creates `dir` and each missing ancestor as 0700; folders that exist are
// left as they are (a folder the user chose keeps its mode). Answers the
// first failure, or no error when `dir` exists afterwards.
std::error_code create_private_dirs(const std::filesystem::path& dir);

// create_private_dirs, then true only when `dir` is a real folder (not a
// link) owned by this user.
bool ensure_own_dir(const std::filesystem::path& dir);

}  // namespace zevo::core
