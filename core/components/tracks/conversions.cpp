/*
 * Moves provider records field by field into raw tracks and runs each one through normalize_track,
 * whether for a single track, a growing list or import entries. The functions take their records
 * by value and move the strings on, so a caller that hands over its list pays for no string copies
 * on the way to normalize_track.
 */
#include "core/components/tracks/conversions.h"

namespace zevo::core {

RawTrack to_raw_track(ProviderTrack t) {
  RawTrack raw;
  raw.source = std::move(t.provider_id);
  raw.id = std::move(t.external_id);
  raw.title = std::move(t.title);
  raw.artist = std::move(t.artist);
  raw.artwork = std::move(t.artwork_url);
  raw.duration_sec = t.duration_sec;
  return raw;
}

Track normalize_provider_track(ProviderTrack t) {
  return normalize_track(to_raw_track(std::move(t)));
}

std::vector<Track> tracks_from_provider(std::vector<ProviderTrack> results) {
  std::vector<Track> out;
  append_tracks_from_provider(out, std::move(results));
  return out;
}

void append_tracks_from_provider(std::vector<Track>& target, std::vector<ProviderTrack> results) {
  target.reserve(target.size() + results.size());
  for (auto& r : results) target.push_back(normalize_provider_track(std::move(r)));
}

std::vector<ImportEntry> import_entries_from_provider(
    std::vector<std::pair<ProviderTrack, bool>> results) {
  std::vector<ImportEntry> out;
  out.reserve(results.size());
  for (auto& [record, matched] : results) {
    Track t = normalize_provider_track(std::move(record));
    ImportEntry e;
    // Copied, not moved: `t` may still go whole into `matched` below, which needs its own title
    // and artist.
    e.title = t.title;
    e.artist = t.artist;
    e.duration_sec = t.duration_sec;
    if (matched) e.matched = std::move(t);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace zevo::core
