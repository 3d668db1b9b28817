#pragma once
// The Music folder ("$HOME/Music/Zevo Music", else "Zevo Music" in the
// documents folder) and the user-visible copies of downloads in it. Every
// copy's name is recorded in its index entry; only recorded names are
// replaced or deleted, so a user's own file of the same name is never
// touched: a name held by another file gets " (2)", " (3)", … instead.
// Main thread only; copying runs on a thread of its own.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

// The folder, created with its parents. None without HOME and documents
// folder, or when it can't be made without HOME; with HOME a failure to
// make it throws.
std::optional<std::filesystem::path> musicFolder();
// Its path, or "Music/Zevo Music" when there is none.
std::string musicFolderLabel();

// Copies the track's downloaded file into the Music folder under its
// musicFileName (suffixed when another file holds that name) and records
// the name. With skipExisting a recorded copy of that name that exists
// answers true without copying. False for local tracks, without a
// downloaded file or Music folder, or when the copy fails.
kit::Task<bool> exportToMusicFolder(core::Track track, bool skipExisting = false);
// A fetched track's index entry and Music-folder copy, without waiting;
// their failures are ignored.
void recordDownloadInBackground(core::Track track);
// Exports every non-local track that has no copy yet.
kit::Task<void> exportAllToMusicFolder(std::vector<core::Track> tracks);
// Exports, then opens the folder with the desktop's opener; its path, or
// none without a Music folder.
kit::Task<std::optional<std::string>> openDownloadsDirectory(std::vector<core::Track> tracks);

// Deletes the named copies directly in the Music folder (names with a path
// part are refused); failures are skipped.
void deleteMusicFolderFiles(const std::vector<std::string>& names);
// The copies recorded for the track now; deletes them.
kit::Task<void> deleteMusicFolderCopies(core::Track track);
// Every copy the index records (read before the index goes).
std::vector<std::string> recordedMusicFiles();
// Deletes every recorded copy; the user's other files stay.
void clearMusicFolder(const std::vector<std::string>& recorded);

// The (artist, title) of the copies by file size, the first file of each
// size winning.
std::map<std::uintmax_t, std::pair<std::string, std::string>> musicFolderTitlesBySize();

// The name a copy takes: `name` when it is free or already ours, else the
// first of "base (2).ext", "base (3).ext", … that is.
std::string freeMusicFileName(const std::filesystem::path& folder, const std::string& name,
                              const std::vector<std::string>& ours);

}  // namespace zevo::ui
