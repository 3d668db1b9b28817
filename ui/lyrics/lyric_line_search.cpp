/*
 * Finds the track a typed lyric line comes from. lyricLineSearches answers short queries at once,
 * then looks among the kept answers, and otherwise hands a search to the in-flight map under the
 * same key. That search compares the query with the lyrics of a few provider results by word
 * overlap, and asks the service when none fits. keptSearch stores the outcome on the way back to
 * the caller.
 */
#include "ui/lyrics/lyric_line_search.h"

#include <glib.h>

#include <set>

#include "toolkit/async/in_flight.h"
#include "ui/catalogue/albums/music_search.h"
#include "ui/common/matching/text_match.h"
#include "ui/lyrics/lyrics_fetch.h"
#include "ui/service/lru_map.h"

namespace zevo::ui {
namespace {

constexpr std::size_t kKeptQueries = 64;
constexpr std::int64_t kNothingFreshMs = 60'000;
constexpr std::size_t kCheckedResults = 3;
constexpr double kEnough = 0.75;

struct KeptSearch {
  LyricHit hit;
  std::int64_t timeMs = 0;
};

struct LineSearchState {
  LruMap<KeptSearch> kept{kKeptQueries};
  kit::InFlight<std::string, LyricHit> running;
  int epoch = 0;  // a reset makes answers of older searches not kept
};

LineSearchState& lineState() {
  static LineSearchState s;
  return s;
}

bool isWordChar(gunichar c) {
  // The apostrophe counts as a letter, so "don't" stays one word.
  return c == '\'' || g_unichar_isalpha(c) || g_unichar_isdigit(c) ||
         g_unichar_type(c) == G_UNICODE_LETTER_NUMBER ||
         g_unichar_type(c) == G_UNICODE_OTHER_NUMBER;
}

std::string lyricsOf(const LyricsResult& r) {
  if (r.synced.empty()) return r.plain;
  std::string out;
  for (const auto& l : r.synced) {
    if (!out.empty()) out += '\n';
    out += l.text;
  }
  return out;
}

kit::Task<LyricHit> keptSearch(std::string key, std::string query, int epoch) {
  LyricLineOutcome o = co_await searchLyricLine(std::move(query));
  LineSearchState& s = lineState();
  // A miss is kept only when no step failed, so a passing error is not remembered as "nothing
  // found". A hit is kept even if one step failed. The epoch is compared after the await because a
  // reset may have run meanwhile.
  if (s.epoch == epoch && (o.hit || !o.failed)) s.kept.put(key, {o.hit, lyricsNowMs()});
  co_return o.hit;
}

}  // namespace

std::vector<std::string> lyricsWords(std::string_view text) {
  std::vector<std::string> words;
  // The GLib calls below need valid UTF-8. Invalid text yields no words, so as a query it falls
  // under the four-word minimum.
  if (!g_utf8_validate(text.data(), gssize(text.size()), nullptr)) return words;
  gchar* lower = g_utf8_strdown(text.data(), gssize(text.size()));
  std::string word;
  for (const gchar* p = lower; *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (c == 0x451) c = 0x435;  // ё → е
    if (isWordChar(c)) {
      char buf[6];
      word.append(buf, std::size_t(g_unichar_to_utf8(c, buf)));
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has an unspecified value, so it is cleared before the next word is
      // built.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  g_free(lower);
  return words;
}

std::optional<std::string> matchLyricLine(std::string_view lyrics, std::string_view query) {
  const std::vector<std::string> q = lyricsWords(query);
  if (q.size() < 4) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from <= lyrics.size()) {
    std::size_t end = lyrics.find('\n', from);
    if (end == std::string_view::npos) end = lyrics.size();
    std::string line = trimText(lyrics.substr(from, end - from));
    if (!line.empty()) lines.push_back(std::move(line));
    from = end + 1;
  }
  std::optional<std::string> best;
  double score = 0;
  // Counts the query words that occur anywhere in the candidate, in any order, repeats included.
  // Three of four give 0.75, which just reaches kEnough.
  auto consider = [&](std::string candidate) {
    const std::vector<std::string> w = lyricsWords(candidate);
    const std::set<std::string> have(w.begin(), w.end());
    std::size_t found = 0;
    for (const auto& word : q) found += have.count(word);
    const double s = double(found) / double(q.size());
    // On an equal score the shorter text wins, so a single line is preferred to a pair that adds
    // nothing.
    if (s > score + 1e-9 || (s == score && best && candidate.size() < best->size())) {
      best = std::move(candidate);
      score = s;
    }
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    consider(lines[i]);
    // Neighbouring lines are also tried as a pair, since a typed phrase may run across a line
    // break.
    if (i + 1 < lines.size()) consider(lines[i] + " " + lines[i + 1]);
  }
  if (score >= kEnough) return best;
  return std::nullopt;
}

kit::Task<LyricLineOutcome> searchLyricLine(std::string query) {
  const LyricsCore& core = lyricsCore();
  LyricLineOutcome out;
  // The lyrics of the top YouTube results first.
  try {
    std::vector<core::Track> found;
    if (core.searchProvider) {
      std::string provider = "youtube";
      found = co_await core.searchProvider(provider, query);
    }
    if (found.size() > kCheckedResults) found.resize(kCheckedResults);
    for (const core::Track& t : found) {
      OptLyrics lyrics = co_await fetchLyrics(t);
      if (!lyrics) continue;
      if (auto line = matchLyricLine(lyricsOf(lyrics->result), query)) {
        out.hit.emplace(t, std::move(*line));
        co_return out;
      }
    }
  } catch (...) {
    // An exception for one track ends the loop for the rest too, but the service is still asked.
    // If that succeeds, the outcome carries both a hit and the failed mark.
    out.failed = true;
  }
  // Then the service, signed in only.
  if (!core.signedIn || !core.signedIn() || !core.serviceGet) co_return out;
  try {
    const std::vector<std::pair<std::string, std::string>> params{{"q", query}};
    std::string path = "/api/music/lyric-hit?" + encodeQuery(params);
    nlohmann::json answer = co_await core.serviceGet(std::move(path));
    const nlohmann::json* hit = nullptr;
    if (answer.is_object())
      if (auto it = answer.find("hit"); it != answer.end() && it->is_object()) hit = &*it;
    // An answer without a usable hit is a plain miss and does not set failed, so keptSearch may
    // store it.
    if (!hit) co_return out;
    auto track = hit->find("track");
    if (track == hit->end() || !track->is_object()) co_return out;
    std::string line;
    if (auto l = hit->find("line"); l != hit->end() && l->is_string())
      line = trimText(l->get<std::string>());
    if (line.empty() || !core.trackFromJson) co_return out;
    nlohmann::json map = *track;
    std::optional<core::Track> t = co_await core.trackFromJson(std::move(map));
    if (t) out.hit.emplace(std::move(*t), std::move(line));
  } catch (...) {
    out.failed = true;
  }
  co_return out;
}

kit::Future<LyricHit> lyricLineSearches(const std::string& query) {
  const std::string trimmed = trimText(query);
  // The same minimum as in matchLyricLine, applied here so that a shorter query starts no request.
  if (lyricsWords(trimmed).size() < 4) {
    kit::Completer<LyricHit> none;
    none.complete(std::nullopt);
    return none.future();
  }
  const std::string key = lowerText(trimmed);
  LineSearchState& s = lineState();
  if (const KeptSearch* k = s.kept.peek(key)) {
    // A kept hit has no time limit. A kept miss is good for 60 seconds, then it is erased and the
    // search runs again.
    if (k->hit || lyricsNowMs() - k->timeMs <= kNothingFreshMs) {
      kit::Completer<LyricHit> done;
      done.complete(s.kept.get(key)->hit);
      return done.future();
    }
    s.kept.erase(key);
  }
  // keptSearch takes its arguments by value, so once started the coroutine does not depend on the
  // locals here.
  return s.running.get(key, [&] { return keptSearch(key, trimmed, s.epoch); });
}

void resetLyricLineSearches() {
  LineSearchState& s = lineState();
  // Searches under way are not stopped: they still return their answer to whoever awaits them, but
  // no longer store it.
  ++s.epoch;
  s.kept.clear();
}

}  // namespace zevo::ui
