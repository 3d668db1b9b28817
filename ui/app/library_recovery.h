#pragma once
// A library the core cannot open is never changed: start-up offers to move
// it aside, under a dated name in the same folder, and to start with an
// empty one. Nothing here deletes a file.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace zevo::ui {

// The library's file in a data folder, as the core names it.
std::filesystem::path libraryFileIn(const std::filesystem::path& folder);

// Why nothing can be created or renamed in `folder` (a read-only file
// system, a folder of another user, a folder that is not there), in the
// system's words; none when it can be written.
std::optional<std::string> folderNotWritable(const std::filesystem::path& folder);

struct LibraryMove {
  bool moved = false;
  std::filesystem::path file;  // the library's new name when moved
  std::string error;           // why not, in the system's words, when not
};

// Renames the library file and its -wal and -shm companions (those present)
// to "player-damaged-YYYYMMDD-HHMMSS.db" and the same name with "-wal" and
// "-shm", so SQLite can still open the pair later; " (2)", " (3)" … before
// ".db" when a name is taken. All or nothing: when a companion cannot be
// moved, what was moved is moved back, since an old WAL beside a fresh
// library would be replayed into it. A missing library file is a failure.
LibraryMove moveLibraryAside(const std::filesystem::path& folder,
                             std::chrono::system_clock::time_point now);

}  // namespace zevo::ui
