#pragma once
// How the quick results rank tracks against the typed text: the comparison
// form of a text, the score of one track, the ranked short list, and the
// duration label of a row. Pure functions; any thread.

#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"

namespace zevo::ui {

inline constexpr std::size_t kMaxQuickResults = 5;
inline constexpr std::size_t kMaxQuickSuggestions = 4;
// A track scoring this or less is never shown.
inline constexpr int kQuickResultCutoff = 59;
// Queries of at least this many characters are matched against artist and
// title together; shorter ones only by prefixes of their words.
inline constexpr std::size_t kLongQueryLength = 6;
// Long queries of at least this many characters also match inside a title.
inline constexpr std::size_t kContainsQueryLength = 8;

// Lower case, "ё" read as "е", every run of characters that are neither
// letters nor digits (any script) as one space, trimmed. Invalid UTF-8 is
// repaired first.
std::string normalizeSearchText(std::string_view text);

// 0..100: how well the track's title and artist match the query.
int quickResultScore(std::string_view query, const core::Track& track);

// At most kMaxQuickResults tracks of `pool` that score above the cutoff,
// best first; one per identity key and one per normalised title and artist.
// Empty for a query without letters or digits.
std::vector<core::Track> rankQuickResults(std::string_view query,
                                          const std::vector<core::Track>& pool);

// "m:ss" of the seconds rounded to the nearest whole second (minutes
// unbounded, no hours); "" when not a finite number above 0 or when that
// rounds to 0.
std::string formatTrackDuration(double seconds);

}  // namespace zevo::ui
