#pragma once
// Finding a playable provider track for one imported entry (title, artist,
// duration): YouTube first, then SoundCloud, then SoundCloud again with the
// first artist in Latin letters. Results are ranked by match_text.h and the
// first ranked track whose stream really resolves wins.
//
// Threads: every function here BLOCKS its caller (provider searches and
// stream checks run as core-runtime tasks under time limits and are joined).
// Call from a thread of its own, never from a runtime worker. Many
// resolutions may run at once; they share the YouTube pacing state.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"
#include "core/components/shared/error.h"
#include "core/components/shared/provider.h"

namespace zevo::core::import {

// The monotonic clock and the sleeps of the import (tests step it by hand).
class ImportClock {
 public:
  using time_point = std::chrono::steady_clock::time_point;
  virtual ~ImportClock() = default;
  virtual time_point now() = 0;
  virtual void sleep_for(std::chrono::milliseconds d) = 0;
};
// The clock in use: the real steady clock unless a test installed one.
ImportClock& import_clock();
// nullptr puts the real clock back. The object must outlive its use.
void set_import_clock(ImportClock* clock);

// What the resolution asks of the providers. The defaults go to the
// registry (core/components/shared/provider.h) and the stream proxy's
// resolve_stream; tests may replace either.
struct MatchBackend {
  // BLOCKS. The provider's results for a search text.
  std::function<ProviderResult<std::vector<ProviderTrack>>(std::string_view provider, std::string_view text)>
      search;
  // BLOCKS. Whether the track's stream resolves.
  std::function<bool(const Track&)> stream_resolves;
};
MatchBackend default_match_backend();
// Empty members keep the default.
void set_match_backend(MatchBackend backend);

// Time limits; tests shorten them.
struct MatchLimits {
  std::chrono::milliseconds youtube_search{6000};
  std::chrono::milliseconds other_search{9000};
  std::chrono::milliseconds youtube_stream{7000};
  std::chrono::milliseconds other_stream{10000};
  std::chrono::milliseconds youtube_pause{90000};
};
MatchLimits match_limits();
void set_match_limits(MatchLimits limits);

// Results of one provider as playable tracks, in the provider's order; a
// name other than "youtube" searches SoundCloud. Past the limit the error
// "<provider> search timeout".
Result<std::vector<Track>> search_import_candidates(std::string_view text, std::string_view provider);
// Whether the track's stream resolves within its limit.
bool is_candidate_playable(const Track& track);
// The first playable of the first 3 (6 when the list starts with a
// SoundCloud track).
std::optional<Track> pick_playable_candidate(const std::vector<Track>& ranked);
// One more YouTube failure in a row; from the second on YouTube rests.
void note_youtube_failure();
// Counter 0, no pause (a transfer starts).
void reset_youtube_pacing();
uint32_t youtube_consecutive_failures();
bool youtube_paused();

// Found (a track), nothing (nullopt), or an error when YouTube failed or was
// skipped and SoundCloud failed too (the caller may try again later).
Result<std::optional<Track>> match_imported_track(std::string_view title, std::string_view artist,
                                                  double duration_sec);
// match_imported_track with errors as nothing.
std::optional<Track> resolve_imported_track(std::string_view title, std::string_view artist, double duration_sec);
// Up to 4 tracks of both providers searched at once, best first, without the
// (source, id) given; no stream is checked and the pacing is left alone.
std::vector<Track> match_across_providers(std::string_view title, std::string_view artist,
                                          std::string_view skip_source, std::string_view skip_id,
                                          double duration_sec);

// The search text: the first artist name (lower case), a space, the title,
// trimmed.
std::string import_search_text(std::string_view title, std::string_view artist);

}  // namespace zevo::core::import
