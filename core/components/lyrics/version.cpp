/*
 * Recognises wording that marks a recording as a variant, such as a changed tempo, a remaster or a
 * video label. tempo_tag_of looks for known words and word pairs and falls back on a number found
 * by speed_factor. is_version_suffix strips brackets and dashes from a fragment, then accepts it
 * by tempo tag, by whole phrase or by a single telling word. The word tables are matched against
 * the output of match_words, so their entries must be lower case, with "е" in place of "ё".
 */
#include "core/components/lyrics/version.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/components/lyrics/numbers.h"
#include "core/components/lyrics/text.h"

namespace zevo::core::lyrics {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

constexpr Pair kSpedUpPairs[] = {{"sped", "up"},  {"speed", "up"},      {"fast", "version"},
                                 {"fast", "ver"}, {"pitched", "up"},    {"high", "pitch"},
                                 {"спид", "ап"},  {"быстрая", "версия"}};
constexpr std::string_view kSpedUpWords[] = {"spedup",    "speedup", "chipmunk",
                                             "nightcore", "спидап",  "найткор"};
constexpr Pair kSlowedPairsFirst[] = {{"slow", "down"}, {"slow", "version"}, {"slow", "ver"}};
// "slow" counts only next to one of these partners, so a song called "Slow" keeps the Normal tag.
constexpr Pair kSlowedPairsSecond[] = {
    {"super", "slow"},   {"ultra", "slow"}, {"mega", "slow"},       {"extra", "slow"},
    {"pitched", "down"}, {"low", "pitch"},  {"медленная", "версия"}};
constexpr std::string_view kSlowedWords[] = {"slowed", "daycore", "chopped", "screwed",
                                             "слоу",   "слоуд",   "слоуед",  "реверб"};
// Latin x, Cyrillic х and the multiplication sign, which look alike in titles.
constexpr std::string_view kSigns[] = {"x", "\u0445", "\u00D7"};

// Compared with the whole lower-cased fragment, spaces and signs included, which is why "slowed +
// reverb" and "slowed & reverb" are separate entries.
constexpr std::string_view kWholePhrases[] = {"4k",
                                              "hd",
                                              "hq",
                                              "audio",
                                              "explicit",
                                              "clean version",
                                              "fast version",
                                              "lyrics",
                                              "lyric video",
                                              "lyrics video",
                                              "music video",
                                              "official",
                                              "official video",
                                              "official audio",
                                              "official music video",
                                              "official lyric video",
                                              "visualizer",
                                              "клип",
                                              "премьера",
                                              "премьера клипа",
                                              "текст песни",
                                              "slowed",
                                              "sped up",
                                              "speed up",
                                              "daycore",
                                              "nightcore",
                                              "chopped",
                                              "chopped and screwed",
                                              "slowed reverb",
                                              "slowed + reverb",
                                              "slowed & reverb",
                                              "slowed and reverb",
                                              "remaster",
                                              "remastered",
                                              "radio edit",
                                              "extended mix",
                                              "original mix"};
constexpr std::string_view kVersionWords[] = {"slowed",     "reverb",      "spedup",  "speedup",
                                              "daycore",    "nightcore",   "karaoke", "remaster",
                                              "remastered", "instrumental"};

template <class Table>
bool has_pair(const std::vector<std::string>& words, const Table& table) {
  // Writing i + 1 on the left keeps the test right for an empty list, where size() - 1 would wrap
  // around. The two words must be adjacent and in table order.
  for (std::size_t i = 0; i + 1 < words.size(); ++i)
    for (const auto& [a, b] : table)
      if (words[i] == a && words[i + 1] == b) return true;
  return false;
}

bool is_stripped(char32_t c) {
  switch (c) {
    case '(':
    case ')':
    case '-':
    case '/':
    case '[':
    case ']':
    case 0x2013:
    case 0x2014:
    case '|':
      return true;
    default:
      return false;
  }
}

// Accepts 0.45 to 2.2 except values within 0.03 of 1, and requires a decimal point or comma, so
// "2x" is no speed. Leaving out the values around 1 lets tempo_tag_of choose a side by comparing
// with 1.
std::optional<double> read_factor(std::string_view text) {
  if (std::none_of(text.begin(), text.end(), [](char c) { return c == '.' || c == ','; })) return std::nullopt;
  std::string t(text);
  for (char& c : t)
    if (c == ',') c = '.';
  const auto v = read_decimal(t);
  if (!v || !std::isfinite(*v) || *v < 0.45 || *v > 2.2 || std::abs(*v - 1.0) < 0.03)
    return std::nullopt;
  return v;
}

// The comma and the point keep "0,8" and "1.25" in one token. The multiplication sign is not
// alphanumeric and has to be named here, while the two letter signs already are.
bool is_token_char(char32_t c) {
  return is_alphanumeric(c) || c == ',' || c == '.' || c == 0xD7;
}

}  // namespace

std::string_view tempo_tag_text(TempoTag t) {
  switch (t) {
    case TempoTag::SpedUp:
      return "spedup";
    case TempoTag::Slowed:
      return "slowed";
    case TempoTag::Normal:
      break;
  }
  return "normal";
}

// The order of the checks is the precedence: sped-up words, slowed words, then a number. "Slowed
// 1.25x" is therefore Slowed.
TempoTag tempo_tag_of(std::string_view text) {
  const auto words = match_words(text);
  if (has_pair(words, kSpedUpPairs)) return TempoTag::SpedUp;
  for (const auto& w : words)
    if (in(kSpedUpWords, w) || w.starts_with("ускор")) return TempoTag::SpedUp;
  if (has_pair(words, kSlowedPairsFirst) || has_pair(words, kSlowedPairsSecond))
    return TempoTag::Slowed;
  for (const auto& w : words)
    if (in(kSlowedWords, w) || w.starts_with("замедл")) return TempoTag::Slowed;
  // Takes the raw text, because match_words would split "1.25x" into "1" and "25x".
  if (auto f = speed_factor(text)) return *f > 1 ? TempoTag::SpedUp : TempoTag::Slowed;
  return TempoTag::Normal;
}

std::optional<double> speed_factor(std::string_view text) {
  // The tokens are views into this string, so it must stay alive and unchanged until the search
  // ends.
  const std::string lowered = to_lower(text);
  std::vector<std::string_view> tokens;
  std::size_t start = std::string::npos;
  for (std::size_t i = 0; i < lowered.size();) {
    auto ch = utf8_at(lowered, i);
    if (is_token_char(ch.cp)) {
      if (start == std::string::npos) start = i;
    } else if (start != std::string::npos) {
      tokens.push_back(std::string_view(lowered).substr(start, i - start));
      start = std::string::npos;
    }
    i += ch.len;
  }
  if (start != std::string::npos) tokens.push_back(std::string_view(lowered).substr(start));

  // The leftmost token that yields a factor wins. A sign attached to its number is tried on either
  // end, so "1.25x" and "x0,8" both work.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view tok = tokens[i];
    for (auto sign : kSigns) {
      if (tok.ends_with(sign))
        if (auto f = read_factor(tok.substr(0, tok.size() - sign.size()))) return f;
      if (tok.starts_with(sign))
        if (auto f = read_factor(tok.substr(sign.size()))) return f;
    }
    // A sign standing alone borrows a neighbour, the one before it first: "0.9 x" gives 0.9, and
    // "1.5 x 0.8" gives 1.5.
    if (in(kSigns, tok)) {
      if (i > 0)
        if (auto f = read_factor(tokens[i - 1])) return f;
      if (i + 1 < tokens.size())
        if (auto f = read_factor(tokens[i + 1])) return f;
    }
  }
  return std::nullopt;
}

bool is_version_suffix(std::string_view text) {
  std::string_view s = trim(text);
  while (!s.empty()) {
    auto ch = utf8_at(s, 0);
    if (!is_stripped(ch.cp)) break;
    s.remove_prefix(ch.len);
  }
  while (!s.empty()) {
    // The stripped characters are one to three bytes long; test each form.
    bool removed = false;
    // Holds the same characters as is_stripped, and a change to one list must be made in the
    // other.
    for (std::string_view c : {"(", ")", "-", "/", "[", "]", "|", "\u2013", "\u2014"}) {
      if (s.ends_with(c)) {
        s.remove_suffix(c.size());
        removed = true;
        break;
      }
    }
    if (!removed) break;
  }
  // The strip loops stop at spaces, so "( )" is down to a single space here and this trim empties
  // it. An empty fragment counts as a suffix.
  s = trim(s);
  if (s.empty()) return true;
  const auto words = match_words(s);
  // Six words or more read as a sentence even with a tempo word in it. The count is that of
  // match_words, where "1.25x" makes two words.
  if (tempo_tag_of(s) != TempoTag::Normal && words.size() < 6) return true;
  if (in(kWholePhrases, to_lower(s))) return true;
  // Catches fragments of pure punctuation, such as "!!!".
  if (words.empty()) return true;
  if (words.size() > 4) return false;
  // One telling word among at most four is enough, so "Remastered 2011" passes.
  for (const auto& w : words)
    if (in(kVersionWords, w) || w.starts_with("ускор") || w.starts_with("замедл")) return true;
  return false;
}

}  // namespace zevo::core::lyrics
