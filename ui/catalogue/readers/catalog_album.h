#pragma once
// Catalogue albums and their playable tracks: the readers of the iTunes
// lookup and Deezer album answers, the search of a track in a catalogue
// album, the scores of playable matches, the day-long memory of matches,
// and the Track a match becomes. Readers and scores are pure; a malformed
// answer gives none.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/catalogue/readers/album_records.h"
#include "ui/service/lru_map.h"

namespace zevo::ui {

// At most this many tracks are read from one album answer.
inline constexpr size_t kMaxAlbumTracks = 200;

std::optional<CatalogAlbum> parseItunesAlbumLookup(int64_t collectionId, const Json& answer);
std::optional<CatalogAlbum> parseDeezerAlbum(int64_t albumId, const Json& answer);
// The first year 1900..2099 standing as a word.
std::optional<int> parseYear(const std::optional<std::string>& text);

// The best album track by title (at least 0.72), first of equal scores.
std::optional<int> matchAlbumTrackIndex(const std::vector<CatalogTrack>& tracks,
                                        std::string_view title);

// url and id set, source youtube, soundcloud or bandcamp.
bool isPlayableTrack(const Track& track);
bool isYoutubeTrack(const Track& track);
bool isSoundcloudTrack(const Track& track);

std::optional<double> scorePlayableMatch(const CatalogTrack& albumTrack, const Track& track);
std::optional<std::pair<double, Track>> bestPlayableMatch(const CatalogTrack& albumTrack,
                                                          const std::vector<Track>& tracks,
                                                          double minimum);

// The catalogue title and artist over the matched track's stream.
Track adoptCatalogMetadata(const CatalogTrack& albumTrack, const Track& matched,
                           const std::optional<std::string>& albumArtwork);

// Matches of catalogue tracks to playable tracks, for a day, at most 1024
// keys, oldest first. Times are milliseconds of the monotonic clock.
class PlayableMatches {
 public:
  static constexpr int64_t kLifetimeMs = 86'400'000;
  static constexpr size_t kCapacity = 1024;

  std::optional<Track> cached(std::string_view artist, std::string_view title, int64_t nowMs);
  void remember(std::string_view artist, std::string_view title, const Track& track, int64_t nowMs);
  size_t size() const { return map_.size(); }
  void clear() { map_.clear(); }

 private:
  LruMap<std::pair<Track, int64_t>> map_{kCapacity};
};

// The process-wide memory of matches.
PlayableMatches& playableMatches();
// Milliseconds of kit::clock() (monotonic).
int64_t monotonicMs();

}  // namespace zevo::ui
