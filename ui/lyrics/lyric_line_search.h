#pragma once
// Finding a song by a remembered line: the words of lyric text, the line
// of a text that quotes a query best, and the line search of the search
// page (the first three YouTube results' lyrics, then the service). Each
// query is searched once at a time; a hit is kept for the process (64
// queries, least recently used out first), "nothing" for 60 s, and a
// search that failed on the way is not kept. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

// Lower-case words of letters, digits and apostrophes, "ё" read as "е";
// every other character breaks words. Repeats kept, in order.
std::vector<std::string> lyricsWords(std::string_view text);

// The line of `lyrics` (or two adjacent lines joined by a space) holding at
// least 3/4 of the query's words, the shorter on a tie; none for a query
// of fewer than 4 words or no such line.
std::optional<std::string> matchLyricLine(std::string_view lyrics, std::string_view query);

using LyricHit = std::optional<std::pair<core::Track, std::string>>;

// The search itself; never fails. `failed` tells whether a step failed on
// the way (such an answer is not kept).
struct LyricLineOutcome {
  LyricHit hit;
  bool failed = false;
};
kit::Task<LyricLineOutcome> searchLyricLine(std::string query);

// The search page's entry: the shared search of the trimmed query, in any
// letter case; none at once for fewer than 4 lyric words.
kit::Future<LyricHit> lyricLineSearches(const std::string& query);

// Forgets every kept and running search (sign-out, tests).
void resetLyricLineSearches();

}  // namespace zevo::ui
