/*
 * Sets a library database aside together with its companion files, as one group. A name free for
 * the whole group is chosen before the first rename, and a failed rename undoes the earlier ones.
 * Failures are reported in the returned values, with the system's message where a system call
 * failed.
 */
#include "ui/app/library_recovery.h"

#include <fcntl.h>
#include <fmt/chrono.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

namespace zevo::ui {

namespace fs = std::filesystem;

namespace {

// The empty suffix is the database itself; being first, it is also renamed first.
constexpr const char* kCompanions[] = {"", "-wal", "-shm"};

// Links are not followed, so a dangling one counts as taken, and so does a path whose status
// cannot be read.
bool taken(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// The first dated name none of whose three files exists yet.
fs::path asideName(const fs::path& folder, std::chrono::system_clock::time_point now) {
  const std::string stamp =
      fmt::format("{:%Y%m%d-%H%M%S}", std::chrono::floor<std::chrono::seconds>(now));
  // One leftover "-wal" is enough to reject a name. Two moves within the same second share a
  // stamp, so the second gets " (2)".
  for (int n = 1;; ++n) {
    const std::string suffix = n == 1 ? "" : fmt::format(" ({})", n);
    const fs::path base = folder / fmt::format("player-damaged-{}{}.db", stamp, suffix);
    bool free = true;
    for (const char* c : kCompanions) free = free && !taken(base.string() + c);
    if (free) return base;
  }
}

}  // namespace

fs::path libraryFileIn(const fs::path& folder) {
  return folder / "player.db";
}

std::optional<std::string> folderNotWritable(const fs::path& folder) {
  // The effective ids, as the renames would be made with.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return std::nullopt;
  return std::error_code(errno, std::generic_category()).message();
}

LibraryMove moveLibraryAside(const fs::path& folder, std::chrono::system_clock::time_point now) {
  LibraryMove result;
  const fs::path file = libraryFileIn(folder);
  if (!taken(file)) {
    result.error = fmt::format("{}: файла нет", file.string());
    return result;
  }
  const fs::path target = asideName(folder, now);
  std::vector<std::pair<fs::path, fs::path>> done;
  for (const char* c : kCompanions) {
    const fs::path from = file.string() + c, to = target.string() + c;
    // Only companions may be absent; the database itself is always tried.
    if (*c && !taken(from)) continue;
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
      // Undone in reverse: if "-shm" fails, "-wal" goes back before the database.
      for (auto it = done.rbegin(); it != done.rend(); ++it) {
        std::error_code back;
        fs::rename(it->second, it->first, back);
      }
      result.error = fmt::format("{}: {}", from.string(), ec.message());
      return result;
    }
    done.emplace_back(from, to);
  }
  result.moved = true;
  result.file = target;
  return result;
}

}  // namespace zevo::ui
