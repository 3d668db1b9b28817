/*
 * Scores tracks against typed text and cuts a pool down to the few best rows. Query, title and
 * artist all pass through normalizeSearchText first, so the scorers can compare plain bytes and
 * rely on single spaces between words. scoreNormalized sends short queries to a prefix scorer and
 * long ones to a scorer that also joins artist and title. rankQuickResults drops duplicates and
 * weak matches, sorts the rest and truncates. The one thing kept between calls is a per-thread
 * memo of normalised texts.
 */
#include "ui/shell/search/quick_search_ranking.h"

#include <fmt/format.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <unordered_map>

#include "toolkit/async/gobject_ref.h"

namespace zevo::ui {
namespace {

using GText = kit::GCharPtr;

constexpr gunichar kSmallYo = 0x0451;  // ё
constexpr gunichar kSmallIe = 0x0435;  // е

// The length thresholds are in characters, not bytes: "привет" takes 12 bytes but counts as 6,
// which already makes it a long query.
std::size_t charCount(std::string_view s) {
  return static_cast<std::size_t>(g_utf8_strlen(s.data(), static_cast<gssize>(s.size())));
}

bool startsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The views point into `s`, so that text must outlive the result.
std::vector<std::string_view> wordsOf(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < s.size()) {
    const std::size_t end = std::min(s.find(' ', pos), s.size());
    if (end > pos) words.push_back(s.substr(pos, end - pos));
    pos = end + 1;
  }
  return words;
}

bool someWordStartsWith(const std::vector<std::string_view>& words, std::string_view prefix) {
  return std::any_of(words.begin(), words.end(),
                     [&](std::string_view w) { return startsWith(w, prefix); });
}

// Checks run from strongest to weakest and the first hit decides. For "mo", the title "moon" gives
// 90, "blue moon" 76, and the artist "moby" with an unrelated title 72.
int shortQueryScore(const std::string& p, const std::string& t, const std::string& a) {
  if (t == p) return 100;
  if (startsWith(t, p)) return 90;
  if (someWordStartsWith(wordsOf(t), p)) return 76;
  if (a.empty()) return 0;
  if (startsWith(a, p)) return 72;
  if (someWordStartsWith(wordsOf(a), p)) return 64;
  return 0;
}

// Word order matters down to 80, then no longer. With artist "queen" and title "bohemian
// rhapsody", the query "queen bohemian" starts the joined text and gets 80, while "bohemian queen"
// gets 75 through the word check.
int longQueryScore(const std::string& p, const std::string& t, const std::string& a) {
  const std::string at = a.empty() ? t : a + " " + t;
  if (t == p) return 100;
  if (!a.empty() && (at == p || t + " " + a == p)) return 95;
  if (startsWith(t, p)) return 80;
  if (!a.empty() && startsWith(at, p)) return 80;
  std::vector<std::string_view> queryWords;
  for (std::string_view w : wordsOf(p))
    if (charCount(w) > 1) queryWords.push_back(w);
  if (!queryWords.empty()) {
    const auto atWords = wordsOf(at);
    const auto titleWords = wordsOf(t);
    const bool all = std::all_of(queryWords.begin(), queryWords.end(), [&](std::string_view w) {
      return someWordStartsWith(atWords, w);
    });
    // One query word must begin a title word. Otherwise "beatles" would bring in each track by
    // "the beatles"; with the title "yesterday" it ends at 0.
    const bool inTitle = std::any_of(queryWords.begin(), queryWords.end(), [&](std::string_view w) {
      return someWordStartsWith(titleWords, w);
    });
    if (all && inTitle) return 75;
  }
  if (charCount(p) >= kContainsQueryLength && t.find(p) != std::string::npos) return 65;
  return 0;
}

int scoreNormalized(const std::string& p, const std::string& t, const std::string& a) {
  // A title without letters or digits normalises to nothing, so such a track scores 0 even when
  // the artist matches.
  if (p.empty() || t.empty()) return 0;
  return charCount(p) >= kLongQueryLength ? longQueryScore(p, t, a) : shortQueryScore(p, t, a);
}

}  // namespace

namespace {

// Must give ASCII text the same form as normalizeUnicode, because a query and a title may take
// different paths. A gap is written only once another letter or digit follows, which trims both
// ends: " AC/DC! " becomes "ac dc".
std::string normalizeAscii(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool gap = false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
  return out;
}

std::string normalizeUnicode(std::string_view text);

}  // namespace

std::string normalizeSearchText(std::string_view text) {
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return normalizeAscii(text);
  // Every keystroke ranks the same pools again: remember recent forms.
  constexpr std::size_t kMemoEntries = 8192, kMemoLength = 512;
  thread_local std::unordered_map<std::string, std::string> memo;
  // Skipping long texts, together with the entry limit, bounds the memo's memory.
  if (text.size() > kMemoLength) return normalizeUnicode(text);
  if (auto it = memo.find(std::string(text)); it != memo.end()) return it->second;
  if (memo.size() >= kMemoEntries) memo.clear();
  return memo.emplace(std::string(text), normalizeUnicode(text)).first->second;
}

namespace {

std::string normalizeUnicode(std::string_view text) {
  GText valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  // Composed first, so a letter with a separate accent stays one letter.
  GText composed(g_utf8_normalize(valid.get(), -1, G_NORMALIZE_DEFAULT_COMPOSE));
  GText lower(g_utf8_strdown(composed ? composed.get() : valid.get(), -1));
  std::string out;
  bool gap = false;
  for (const gchar* p = lower.get(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (!g_unichar_isalnum(c)) {
      gap = true;
      continue;
    }
    // Works for the capital letter too, since the text is already lower case and composed here.
    if (c == kSmallYo) c = kSmallIe;
    if (gap && !out.empty()) out += ' ';
    gap = false;
    char buf[6];
    out.append(buf, static_cast<std::size_t>(g_unichar_to_utf8(c, buf)));
  }
  return out;
}

}  // namespace

int quickResultScore(std::string_view query, const core::Track& track) {
  return scoreNormalized(normalizeSearchText(query), normalizeSearchText(track.title),
                         normalizeSearchText(track.artist));
}

std::vector<core::Track> rankQuickResults(std::string_view query,
                                          const std::vector<core::Track>& pool) {
  const std::string p = normalizeSearchText(query);
  if (p.empty()) return {};
  struct Kept {
    // Points into `pool`, which stays unchanged until the chosen tracks are copied out.
    const core::Track* track;
    int score;
    bool titleStarts, artwork, duration;
  };
  std::vector<Kept> kept;
  std::set<std::string> keys, pairs;
  for (const core::Track& track : pool) {
    if (!keys.insert(track.key()).second) continue;
    const std::string t = normalizeSearchText(track.title);
    const std::string a = normalizeSearchText(track.artist);
    const int score = scoreNormalized(p, t, a);
    if (score <= kQuickResultCutoff) continue;
    // Normalised text cannot contain "|", so different title and artist pairs never collide. The
    // first copy in pool order wins, even if a later one has artwork.
    if (!pairs.insert(t + "|" + a).second) continue;
    kept.push_back({&track, score, startsWith(t, p), track.artwork && !track.artwork->empty(),
                    track.duration_sec > 0});
  }
  // Stable, so full ties keep pool order and the order in which the caller lists its sources is
  // the last tie-breaker.
  std::stable_sort(kept.begin(), kept.end(), [](const Kept& x, const Kept& y) {
    if (x.score != y.score) return x.score > y.score;
    if (x.titleStarts != y.titleStarts) return x.titleStarts;
    if (x.artwork != y.artwork) return x.artwork;
    return x.duration && !y.duration;
  });
  std::vector<core::Track> out;
  for (std::size_t i = 0; i < kept.size() && i < kMaxQuickResults; ++i)
    out.push_back(*kept[i].track);
  return out;
}

std::string formatTrackDuration(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) return "";
  // Rounding comes before the split into minutes, so 59.6 gives "1:00" and not "0:60".
  const double whole = std::round(seconds);
  if (whole <= 0) return "";
  const double minutes = std::floor(whole / 60);
  return fmt::format("{:.0f}:{:02.0f}", minutes, whole - minutes * 60);
}

}  // namespace zevo::ui
