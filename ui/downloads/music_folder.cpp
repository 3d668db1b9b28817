/*
 * Copies downloaded audio out of the offline folder into a folder the user can browse, and later
 * finds or deletes those copies. An export picks a name, copies on a worker thread and then
 * records the name in the offline index through changeOfflineIndex. Deletion works from these
 * recorded names, so the index is the shared state that tells our files from the user's. Callers
 * must therefore read the names before they drop the index entry or the index file.
 */
#include "ui/downloads/music_folder.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "toolkit/async/blocking.h"
#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/url_launcher.h"
#include "ui/downloads/offline_index.h"
#include "ui/downloads/offline_names.h"

namespace zevo::ui {
namespace fs = std::filesystem;
namespace {

bool blank(const char* s) {
  if (!s) return true;
  for (; *s; ++s) {
    if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
  }
  return true;
}

// A plain file name: no separator, not a dot entry.
bool plainName(const std::string& n) {
  // Joining a path with an absolute right-hand side replaces the folder, and ".." climbs out of
  // it, so neither may reach the copy or delete calls.
  return !n.empty() && n != "." && n != ".." && n.find('/') == std::string::npos &&
         n.find('\0') == std::string::npos;
}

bool nonEmptyFile(const fs::path& p) {
  std::error_code ec;
  // On an error file_size returns the largest uintmax_t, which passes the "> 0" test; the closing
  // !ec is what rejects it.
  return fs::is_regular_file(p, ec) && fs::file_size(p, ec) > 0 && !ec;
}

// The offline file is always named ".audio", so the real format has to come from its first bytes.
// A file shorter than 16 bytes is judged by the bytes that were read.
std::string detectAudioExtension(const fs::path& file) {
  std::array<std::uint8_t, 16> head{};
  std::ifstream in(file, std::ios::binary);
  if (!in) return "m4a";
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  return sniffAudioExtension(std::span<const std::uint8_t>(head.data(), std::size_t(in.gcount())));
}

}  // namespace

std::optional<fs::path> musicFolder() {
  const char* home = std::getenv("HOME");
  std::error_code ec;
  if (!blank(home)) {
    const fs::path dir = fs::path(home) / "Music" / "Zevo Music";
    fs::create_directories(dir, ec);
    // The error of create_directories is not looked at: what counts is whether a directory stands
    // there afterwards.
    if (!fs::is_directory(dir))
      throw std::runtime_error("Music folder: cannot create " + dir.string());
    return dir;
  }
  auto docs = kit::AppDirs::documents();
  if (!docs) return std::nullopt;
  const fs::path dir = *docs / "Zevo Music";
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return std::nullopt;
  return dir;
}

// The throw that musicFolder makes under HOME is caught here, so a label is shown in every case.
std::string musicFolderLabel() {
  try {
    if (auto d = musicFolder()) return d->string();
  } catch (...) {
  }
  return "Music/Zevo Music";
}

// With a user's "A - B.mp3" in the folder the answer is "A - B (2).mp3". If that name is in
// `ours`, it is taken again at the next export, so the old copy is replaced and no "(3)" appears.
std::string freeMusicFileName(const fs::path& folder, const std::string& name,
                              const std::vector<std::string>& ours) {
  auto free = [&](const std::string& n) {
    std::error_code ec;
    return std::find(ours.begin(), ours.end(), n) != ours.end() || !fs::exists(folder / n, ec);
  };
  if (free(name)) return name;
  const auto dot = name.rfind('.');
  const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
  for (int n = 2; n < 10000; ++n) {
    std::string candidate = fmt::format("{} ({}){}", base, n, ext);
    if (free(candidate)) return candidate;
  }
  return fmt::format("{} ({}){}", base, 10000, ext);
}

kit::Task<bool> exportToMusicFolder(core::Track track, bool skipExisting) {
  if (track.source == "local") co_return false;
  const auto source = offlineAudioFile(track);
  if (!source) co_return false;
  const std::string name =
      musicFileName(track.artist, detectAudioExtension(*source), track.id, track.title);
  const auto folder = musicFolder();  // its failure reaches the caller
  if (!folder) co_return false;
  const std::string key = track.key();
  std::vector<std::string> ours;
  // No entry leaves `ours` empty, and then each existing file counts as someone else's.
  if (auto e = offlineEntry(readOfflineIndex(), key)) ours = e->musicFiles;
  const std::string target = freeMusicFileName(*folder, name, ours);
  if (!plainName(target)) co_return false;
  const fs::path to = *folder / target;
  // An empty file left under the name does not count as a copy and is written again.
  if (skipExisting && nonEmptyFile(to)) co_return true;
  bool copied = false;
  try {
    // The lambda holds its own copies of both paths because it runs on another thread.
    auto copy = [from = *source, to]() {
      std::error_code ec;
      fs::path tmp = to;
      // The bytes go to a ".part" file first, so a half-written copy never stands under the final
      // name.
      tmp += ".part";
      fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec);
      if (ec) {
        fs::remove(tmp, ec);
        return false;
      }
      fs::rename(tmp, to, ec);
      if (ec) fs::remove(tmp, ec);
      return !ec;
    };
    copied = co_await kit::run_blocking(std::move(copy));
  } catch (...) {
    copied = false;
  }
  if (!copied) co_return false;
  // The copy is recorded on the entry (made when missing, so even a
  // placeholder's copy is known to be ours).
  std::function<bool(OfflineIndex&)> record = [key, target, track](OfflineIndex& index) {
    for (auto& [k, e] : index) {
      if (k != key) continue;
      // A re-export over a recorded name changes nothing in the index, and false spares the write.
      if (std::find(e.musicFiles.begin(), e.musicFiles.end(), target) != e.musicFiles.end())
        return false;
      e.musicFiles.push_back(target);
      return true;
    }
    OfflineEntry e = offlineEntryFor(track);
    e.musicFiles.push_back(target);
    index.emplace_back(key, std::move(e));
    return true;
  };
  // The index is read afresh inside this step, since other changes may have run while the file was
  // being copied.
  co_await changeOfflineIndex(std::move(record));
  co_return true;
}

void recordDownloadInBackground(core::Track track) {
  // The track is a parameter and not a capture: the coroutine frame keeps parameters, while the
  // lambda object is gone after this statement.
  kit::spawn([](core::Track t) -> kit::Task<void> {
    std::vector<core::Track> one{t};
    // The entry is made first, so the export normally finds it and only adds the file name.
    co_await addTracksToOfflineIndex(std::move(one));
    try {
      (void)co_await exportToMusicFolder(t, false);
    } catch (...) {
    }
  }(std::move(track)));
}

kit::Task<void> exportAllToMusicFolder(std::vector<core::Track> tracks) {
  for (auto& t : tracks) {
    if (t.source == "local") continue;
    // One track's failure must not stop the ones after it.
    try {
      (void)co_await exportToMusicFolder(t, true);
    } catch (...) {
    }
  }
}

kit::Task<std::optional<std::string>> openDownloadsDirectory(std::vector<core::Track> tracks) {
  co_await exportAllToMusicFolder(std::move(tracks));
  const auto folder = musicFolder();
  if (!folder) co_return std::nullopt;
  kit::open_local_path(*folder);
  co_return folder->string();
}

void deleteMusicFolderFiles(const std::vector<std::string>& names) {
  std::optional<fs::path> folder;
  try {
    folder = musicFolder();
  } catch (...) {
  }
  if (!folder) return;
  for (const auto& n : names) {
    // The names come from a file on disk, so each is checked again before anything is deleted.
    if (!plainName(n)) continue;
    std::error_code ec;
    fs::remove(*folder / n, ec);
  }
}

// Has to run before removeFromOfflineIndex for the same track, as the names are lost with the
// entry.
kit::Task<void> deleteMusicFolderCopies(core::Track track) {
  if (track.source == "local") co_return;
  if (auto e = offlineEntry(readOfflineIndex(), track.key())) deleteMusicFolderFiles(e->musicFiles);
}

std::vector<std::string> recordedMusicFiles() {
  std::vector<std::string> out;
  for (const auto& [k, e] : readOfflineIndex())
    out.insert(out.end(), e.musicFiles.begin(), e.musicFiles.end());
  return out;
}

void clearMusicFolder(const std::vector<std::string>& recorded) {
  deleteMusicFolderFiles(recorded);
}

std::map<std::uintmax_t, std::pair<std::string, std::string>> musicFolderTitlesBySize() {
  std::map<std::uintmax_t, std::pair<std::string, std::string>> out;
  std::optional<fs::path> folder;
  try {
    folder = musicFolder();
  } catch (...) {
  }
  if (!folder) return out;
  std::error_code ec;
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const auto size = it->file_size(ec);
    // Empty files are left out, because a size of 0 could not tell one track from another.
    if (ec || size == 0) continue;
    const auto name = percentDecoded(it->path().filename().string());
    if (!name) break;
    // Directory order is unspecified, so which of two files of equal size wins is too.
    if (out.contains(size)) continue;
    if (auto pair = parseMusicFileName(*name)) out.emplace(size, std::move(*pair));
  }
  return out;
}

}  // namespace zevo::ui
