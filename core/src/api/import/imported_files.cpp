// API bodies of the local files: registering a file, listing and deleting
// the imported tracks. Files are touched only inside the import folder.
#include "core/src/api/import/imported_files.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/components/db/library.h"
#include "core/components/local_files/local_file_probe.h"
#include "core/components/shared/private_dir.h"
#include "core/components/shared/text_helpers.h"
#include "core/components/tracks/normalize_track.h"
#include "core/src/api/bodies.h"
#include "core/src/api/library/playlists.h"

namespace zevo::core {

namespace imported {

namespace fs = std::filesystem;

std::optional<std::string> import_folder() {
  auto dir = db::library_folder();
  if (!dir) return std::nullopt;
  return (fs::path(*dir) / "imported").string();
}

std::string copy_name(std::string_view path) {
  std::string_view last = path;
  while (last.ends_with('/')) last.remove_suffix(1);
  if (size_t slash = last.rfind('/'); slash != std::string_view::npos) last.remove_prefix(slash + 1);
  std::string name;
  if (!last.empty() && last != "." && last != ".." && g_utf8_validate(last.data(), static_cast<gssize>(last.size()), nullptr))
    name = std::string(last);
  std::erase_if(name, [](char c) { return c == '/' || c == '\\' || c == '\n' || c == '\r' || c == '\0'; });
  if (name.empty() || name == "." || name == "..") name = "track";
  return name;
}

std::string title_from_name(std::string_view name) {
  std::string_view t = trim_white_space(name);
  size_t dot = t.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(t);
  std::string_view ext = t.substr(dot + 1);
  // A "." followed by white space (or nothing) is no extension.
  if (ext.empty() || trim_white_space(ext).size() != ext.size() || ext.find(' ') != std::string_view::npos)
    return std::string(t);
  std::string_view stem = t.substr(0, dot);
  while (stem.ends_with('.')) stem.remove_suffix(1);
  stem = trim_white_space(stem);
  return stem.empty() ? std::string(t) : std::string(stem);
}

namespace {

bool taken(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The file under the import folder that `id` names, as a canonical path.
std::optional<std::string> inside_import_folder(const std::string& id) {
  auto folder = import_folder();
  if (!folder) return std::nullopt;
  auto pair = regular_file_path(std::pair{*folder, id});
  if (!pair) return std::nullopt;
  return canonical_path(pair->second);
}

}  // namespace

}  // namespace imported

namespace api {

namespace fs = std::filesystem;
namespace L = zevo::core::lists;

constexpr const char* kNotAudio = "Файл не читается как аудио";

Result<Track> import_register_file(Text path, Text name) {
  auto folder = imported::import_folder();
  if (!folder) return fail(kLibraryNotOpen);
  std::error_code ec = create_private_dirs(fs::path(*folder));
  if (ec) return fail(error_from_io(ec));

  const std::string base = imported::copy_name(path);
  fs::path dest = fs::path(*folder) / base;
  for (int n = 2; imported::taken(dest); ++n) dest = fs::path(*folder) / (std::to_string(n) + "-" + base);

  // Copied whole: a private temp name beside it, then a rename.
  const fs::path tmp = fs::path(*folder) / ("." + base + ".tmp");
  fs::remove(tmp, ec);
  fs::copy_file(path, tmp, fs::copy_options::none, ec);
  if (ec) {
    fs::remove(tmp);
    return fail(error_from_io(ec));
  }
  fs::rename(tmp, dest, ec);
  if (ec) {
    fs::remove(tmp);
    return fail(error_from_io(ec));
  }

  const std::string dest_text = dest.string();
  const local::LocalFileInfo info = local::probe_local_file(dest_text);
  // A file that does not read as audio is refused rather than listed as a
  // track that can never play; its copy goes again.
  if (!info.readable) {
    fs::remove(dest, ec);
    return fail(kNotAudio);
  }
  std::string title;
  if (info.title)
    title = *info.title;
  else if (auto t = imported::title_from_name(name); !t.empty())
    title = t;
  else
    title = dest.filename().string();
  std::optional<std::string> artwork = local::write_cover_file(dest_text, info);

  Track track = normalize_track(RawTrack{"local", dest_text, title, info.artist, artwork, info.duration_sec});
  auto saved = L::edit_playlists([&](std::vector<Playlist>& lists) -> Status {
    auto it = std::find_if(lists.begin(), lists.end(), [](const Playlist& p) { return p.id == L::kImportedId; });
    if (it == lists.end()) {
      lists.push_back(Playlist{std::string(L::kImportedId), std::string(L::kImportedName), {}});
      it = std::prev(lists.end());
    }
    it->tracks.insert(it->tracks.begin(), track);
    return {};
  });
  if (!saved) return fail(std::move(saved.error()));
  return track;
}

Result<TrackList> imported_tracks() {
  auto lib = db::lock_library();
  if (!lib) return TrackList{};
  auto lists = L::load_playlists(*lib);
  if (!lists) return TrackList{};
  auto it = std::find_if(lists->begin(), lists->end(), [](const Playlist& p) { return p.id == L::kImportedId; });
  if (it == lists->end()) return TrackList{};
  bool changed = false;
  for (Track& t : it->tracks) {
    if (t.artwork) continue;
    std::error_code ec;
    if (fs::exists(t.id + ".cover", ec)) continue;
    // Only copies inside the import folder are probed and get cover files.
    auto file = imported::inside_import_folder(t.id);
    if (!file) continue;
    const auto info = local::probe_local_file(*file);
    if (auto url = local::write_cover_file(*file, info)) {
      t.artwork = url;
      changed = true;
    }
    if (t.artist.empty() && info.artist) {
      t.artist = *info.artist;
      changed = true;
    }
    if (t.duration_sec <= 0 && info.duration_sec) {
      t.duration_sec = *info.duration_sec;
      changed = true;
    }
  }
  if (changed) (void)L::save_playlists(*lib, *lists);
  return it->tracks;
}

Result<void> delete_imported_track(Text id) {
  // A file goes only when the imported list holds it and it lies in the
  // import folder; the list entry goes either way.
  bool listed = false;
  if (auto lists = L::load_playlists()) {
    for (const auto& p : *lists)
      if (p.id == L::kImportedId)
        listed = std::any_of(p.tracks.begin(), p.tracks.end(),
                             [&](const Track& t) { return t.source == "local" && t.id == id; });
  }
  if (listed) {
    if (auto file = imported::inside_import_folder(id)) {
      std::error_code ec;
      fs::remove(*file, ec);
      const std::string marker = *file + ".cover";
      fs::remove(marker, ec);
      for (const char* ext : {"jpg", "png", "bmp", "gif"}) fs::remove(marker + "." + ext, ec);
    }
  }
  return L::remove_track_from_playlist(L::kImportedId, "local", id);
}

}  // namespace api

}  // namespace zevo::core
