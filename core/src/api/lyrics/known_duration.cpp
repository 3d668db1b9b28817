/*
 * Finds a playing time for a title and artist among the tracks the user has stored. The request is
 * first reduced to two compact keys, and candidates from all three sources go through one shared
 * comparison with them. Favourites are tried first, then playlists, then the cached wave list, and
 * the first match with a usable duration ends the search. A matching local playlist track without
 * one can still get it from its audio file.
 */
#include "core/src/api/lyrics/known_duration.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>

#include <filesystem>

#include "core/components/db/library.h"
#include "core/components/lyrics/lookup.h"
#include "core/components/lyrics/normalize.h"
#include "core/components/lyrics/text.h"
#include "core/src/api/library/lists.h"
#include "core/src/api/library/playlists.h"

namespace zevo::core::api::lyrics_body {

namespace {

// An empty stored artist becomes an absent one, the form the comparison takes.
std::optional<std::string> non_empty(const std::string& s) {
  if (s.empty()) return std::nullopt;
  return s;
}

}  // namespace

std::optional<double> local_file_duration(const std::string& path) {
  std::error_code ec;
  // The error_code form reports a failed file check as false instead of throwing outside the try
  // block.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  try {
    TagLib::FileRef f(path.c_str(), true, TagLib::AudioProperties::Average);
    if (f.isNull() || !f.audioProperties()) return std::nullopt;
    const int ms = f.audioProperties()->lengthInMilliseconds();
    if (ms <= 0) return std::nullopt;
    return ms / 1000.0;
  } catch (...) {
    return std::nullopt;  // a damaged file only means no duration
  }
}

std::optional<double> known_duration(std::string_view title,
                                     const std::optional<std::string>& artist) {
  const auto [a, t] = lyrics::normalize_title_artist(title, artist);
  const std::string title_key = lyrics::compact_key(t);
  const std::string artist_key = lyrics::compact_key(a);
  if (title_key.empty() || artist_key.empty()) return std::nullopt;
  auto same = [&](const std::string& ct, const std::optional<std::string>& ca) {
    return lyrics::same_track(title_key, artist_key, ct, ca);
  };

  // Favourites, newest first, walked under the library lock.
  if (auto lib = db::lock_library()) {
    // lib ends with the enclosing block, so the lock is free again when load_playlists takes it.
    if (auto rows = lib->db().list_favorites()) {
      for (const auto& row : *rows)
        if (row.duration_sec && *row.duration_sec > 0 && same(row.title, row.artist))
          return row.duration_sec;
    }
  }

  // Local playlists (the loader takes the lock for its own read).
  if (auto lists = lists::load_playlists()) {
    for (const auto& p : *lists)
      for (const auto& track : p.tracks) {
        if (!same(track.title, non_empty(track.artist))) continue;
        if (track.duration_sec > 0) return track.duration_sec;
        // For a local track the id is the file path; if the file gives nothing, the search goes
        // on.
        if (track.source == "local")
          if (auto d = local_file_duration(track.id)) return d;
      }
  }

  for (const auto& track : lists::load_cached_wave_tracks())
    if (track.duration_sec > 0 && same(track.title, non_empty(track.artist)))
      return track.duration_sec;
  return std::nullopt;
}

}  // namespace zevo::core::api::lyrics_body
