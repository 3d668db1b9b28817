/*
 * Builds a folder path from the top down, then checks what stands at its end.
 */
#include "core/components/shared/private_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zevo::core {

std::error_code create_private_dirs(const std::filesystem::path& dir) {
  std::filesystem::path cur;
  for (const auto& part : dir) {
    cur /= part;
    // EEXIST also comes back for a plain file, so the stat() after the loop decides whether the
    // end is a folder.
    if (::mkdir(cur.c_str(), 0700) == 0 || errno == EEXIST) continue;
    return {errno, std::generic_category()};
  }
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return {errno, std::generic_category()};
  if (!S_ISDIR(st.st_mode)) return std::make_error_code(std::errc::not_a_directory);
  return {};
}

bool ensure_own_dir(const std::filesystem::path& dir) {
  if (create_private_dirs(dir)) return false;
  struct stat st {};
  // lstat() does not follow a link at the end of the path, whereas the stat() above accepts a link
  // to a folder.
  return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

}  // namespace zevo::core
