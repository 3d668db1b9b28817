#pragma once
// The core services behind the search, related, charts, artist, heatmap and
// download API bodies. They drive the registered providers on the core
// runtime: each provider call is a task of its own (provider operations
// block), joined in a fixed order.
//
// Threads: every function BLOCKS its caller until its tasks have answered
// (or their limit passed); call them from a bridge worker or a runtime task.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"
#include "core/components/shared/error.h"
#include "core/components/shared/provider.h"

namespace zevo::core {

// The limit of one related or charts lookup ("source timed out"): 12 s.
std::chrono::milliseconds source_time_limit();
// Tests shorten it; 0 restores 12 s.
void set_source_time_limit(std::chrono::milliseconds limit);

// Names "soundcloud", "youtube", "bandcamp" or "all" (all three, in the
// order SoundCloud, YouTube, Bandcamp); any other text names none. Each
// named provider is searched at once in its own task; a failing one adds
// nothing. Fails with "ничего не нашлось" when the joined list is empty.
Result<std::vector<Track>> search_tracks(std::string_view provider, std::string_view query);

// The provider's related list for "youtube" and "soundcloud" (limited to
// source_time_limit, "source timed out"); "no related on SOURCE" for any
// other source. The seed itself is left out.
Result<std::vector<Track>> related_from_providers(std::string_view source, std::string_view id);
// related_from_providers with its fallbacks: the same song found on the
// providers, then a search for the artist. Never answers the seed itself.
Result<std::vector<Track>> related_tracks_body(std::string_view source, std::string_view id);

// The genre words of the charts fallback for a Unix time in seconds: the
// slot is time / 600; words at 5*slot, +3, +6, +9 (mod 12).
std::array<std::string_view, 4> trending_words(int64_t unix_seconds);
// SoundCloud's charts when they hold ten or more tracks; otherwise the
// charts that came, then four genre searches interleaved without repeats.
// One task limited to source_time_limit.
Result<std::vector<Track>> trending_tracks_body();
// Tests fix the clock the word rotation reads (nullptr: the system clock).
void set_trending_clock(std::function<std::optional<int64_t>()> clock);

// The artist's page: YouTube Music for "youtube", SoundCloud for any other
// provider text. NotFound ("YouTube Music: ..." / "SoundCloud: ...") when
// the provider is not there.
ProviderResult<ArtistPage> artist_page_task(std::string_view provider, std::string_view name,
                                            std::optional<std::string> artist_id);
// SoundCloud's query completions.
ProviderResult<std::vector<std::string>> suggestions_task(std::string_view query);

// 100 raw bucket values and the label, or nothing (never an error).
struct RawHeatmap {
  std::vector<float> buckets;
  std::string label;
};
std::optional<RawHeatmap> heatmap_task(std::string_view source, std::string_view id, double duration_sec);
// The pure halves of heatmap_task, for YouTube markers and SoundCloud comments.
std::optional<RawHeatmap> heatmap_from_markers(const std::vector<ReplayMarker>& markers, double duration_sec);
std::optional<RawHeatmap> heatmap_from_comments(const std::vector<double>& times_sec, double duration_sec);

// GET url with "X-Zevo-NoCache: 1" into a new "<final name>.<random>.part"
// file beside final_path, then a rename onto it (two downloads of one track
// never share a part file). A status outside 2xx fails with "HTTP 404 Not
// Found" before the part file is made; an empty body, a body short of its
// Content-Length, a write or a move failure is an error and removes the
// part file.
Status download_task(const std::string& url, const std::filesystem::path& final_path);

inline constexpr const char* kNothingFound = "ничего не нашлось";
inline constexpr const char* kSourceTimedOut = "source timed out";

}  // namespace zevo::core
