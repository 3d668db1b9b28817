#pragma once
// The core's small per-user lists kept as settings values: followed artists,
// search history, not-interested keys, the downloads index, listen counts and
// the cached wave.
//
// Readers built on settings_get never fail (absent, not open and a failed
// read all give an empty list). Every change holds the library lock across
// its read and its write, and a failed read ends the change with that error:
// a list is never rewritten from an unreadable value.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "core/components/db/library.h"

namespace zevo::core::lists {

inline constexpr std::string_view kFollowedKey = "followed_artists_v1";
inline constexpr std::string_view kHistoryKey = "app_search_history_v1";
inline constexpr std::string_view kNotInterestedKey = "app_not_interested_v1";
inline constexpr std::string_view kDownloadsKey = "app_downloads_v1";
inline constexpr std::string_view kListensKey = "app_listens_v1";
inline constexpr std::string_view kWaveCacheKey = "wave_cache_v1";
inline constexpr std::string_view kBannerKey = "profile_banner_v1";
inline constexpr size_t kHistoryLimit = 15;
inline constexpr size_t kWaveCacheLimit = 40;

// Followed artists: "source US name US avatar LF" per artist.
std::vector<FollowedArtist> decode_followed_artists(std::string_view text);
std::string encode_followed_artists(const std::vector<FollowedArtist>& artists);
std::vector<FollowedArtist> load_followed_artists();
Status save_followed_artists(const std::vector<FollowedArtist>& artists);
Result<bool> follow_artist(const FollowedArtist& artist);
Result<bool> unfollow_artist(std::string_view source, std::string_view name);

// Search history: newest first, at most 15, joined by LF.
std::vector<std::string> load_search_history();
Status remember_search_query(std::string_view query);
Status forget_search_query(std::string_view query);

// Not-interested keys "source:id", one per line.
std::set<std::string> load_not_interested();
Status mark_not_interested(std::string_view source, std::string_view id);

// Downloads index: one track line per downloaded track, newest first.
Status remember_download(const Track& track);
Status forget_download(std::string_view source, std::string_view id);
// The stored lines, in order, that decode to a track for which file_ok holds;
// the store is not changed.
std::string downloads_index(const std::function<bool(const Track&)>& file_ok);

// Listen counts: listens LF seconds {LF name TAB plays}.
struct Listens {
  uint32_t listens = 0;
  double seconds = 0;
  // Artist lines in stored order, repeats kept.
  std::vector<std::pair<std::string, uint32_t>> artists;
  bool operator==(const Listens&) const = default;
};
Listens parse_listens_text(std::string_view text);
std::string format_listens_text(const Listens& l);
// One entry per name in first-seen order, the last count of a repeated name.
std::vector<std::pair<std::string, uint32_t>> merged_artists(const Listens& l);
Status record_listen(std::string_view artist, double seconds);
Result<ListenTotals> stats_summary();
std::vector<ArtistCount> top_artists(uint32_t limit);

// Cached wave: a JSON array of [source, id, title, artist, artwork|null,
// duration]. Non-finite durations are written as 0 so the value stays
// readable.
std::string encode_wave_cache(const std::vector<Track>& tracks);
std::vector<Track> decode_wave_cache(std::string_view text, const std::set<std::string>& skip_keys);
std::vector<Track> load_cached_wave_tracks();

}  // namespace zevo::core::lists
