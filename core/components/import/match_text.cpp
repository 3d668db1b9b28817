#include "core/components/import/match_text.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/components/shared/text_helpers.h"

namespace zevo::core::import {

namespace {

struct GFreeDeleter {
  void operator()(gchar* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<gchar, GFreeDeleter>;

// Full Unicode lower-case of valid UTF-8; invalid bytes become U+FFFD first.
std::string lower(std::string_view text) {
  GString_ valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  GString_ low(g_utf8_strdown(valid.get(), -1));
  return std::string(low.get());
}

bool is_numeric(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_DECIMAL_NUMBER:
    case G_UNICODE_LETTER_NUMBER:
    case G_UNICODE_OTHER_NUMBER:
      return true;
    default:
      return false;
  }
}

void append_char(std::string& out, gunichar c) {
  char buf[6];
  int n = g_unichar_to_utf8(c, buf);
  out.append(buf, static_cast<size_t>(n));
}

void replace_all(std::string& text, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void remove_bracket_groups(std::string& text, char open, char close) {
  for (;;) {
    size_t o = text.find(open);
    size_t c = text.find(close);
    if (o == std::string::npos || c == std::string::npos || c < o) return;
    text.replace(o, c - o + 1, " ");
  }
}

constexpr std::string_view kVersionWords[] = {
    "karaoke", "instrumental", "sped up",        "speed up",         "slowed",  "nightcore",
    "originally performed",    "cover",          "remix",            "8d audio", "reverb",
    "piano version",           "acoustic version", "tribute",        "bootleg", "mashup",
    "mash-up",
};

constexpr std::string_view kTitleTails[] = {
    " feat.",          " ft.",       " featuring ", " - remaster", " - live",
    " - radio edit",   " - single",  " - explicit", " - clean",    " - official",
};

}  // namespace

std::string compact_text_key(std::string_view text) {
  std::string low = lower(text);
  std::string out;
  out.reserve(low.size());
  for (const char* p = low.c_str(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (c == 0x0451) c = 0x0435;  // ё counts as е
    if (g_unichar_isalpha(c) || is_numeric(c)) append_char(out, c);
  }
  return out;
}

std::string normalize_import_title(std::string_view title) {
  std::string text = lower(title);
  remove_bracket_groups(text, '(', ')');
  remove_bracket_groups(text, '[', ']');
  for (std::string_view tail : kTitleTails) {
    if (size_t pos = text.find(tail); pos != std::string::npos) text.erase(pos);
  }
  return compact_text_key(text);
}

std::vector<std::string> split_artist_names(std::string_view artist) {
  std::string text = " " + lower(artist) + " ";
  for (std::string_view sep : {" and ", " и ", " x ", " feat. ", " ft. ", " featuring ", " with "})
    replace_all(text, sep, ",");
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',' || text[i] == '&' || text[i] == ';' || text[i] == '/') {
      std::string_view piece = trim_white_space(std::string_view(text).substr(start, i - start));
      if (!piece.empty()) names.emplace_back(piece);
      start = i + 1;
    }
  }
  return names;
}

std::string transliterate_cyrillic(std::string_view text) {
  // а..я in code point order (U+0430..U+044F).
  static constexpr const char* kLatin[32] = {
      "a", "b", "v", "g", "d", "e", "zh", "z", "i", "i", "k",  "l",    "m", "n", "o", "p",
      "r", "s", "t", "u", "f", "h", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya",
  };
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char b0 = static_cast<unsigned char>(text[i]);
    if ((b0 == 0xD0 || b0 == 0xD1) && i + 1 < text.size()) {
      const unsigned char b1 = static_cast<unsigned char>(text[i + 1]);
      if ((b1 & 0xC0) == 0x80) {
        unsigned cp = ((b0 & 0x1Fu) << 6) | (b1 & 0x3Fu);
        if (cp >= 0x0430 && cp <= 0x044F) {
          out += kLatin[cp - 0x0430];
          i += 2;
          continue;
        }
        if (cp == 0x0451) {  // ё
          out += 'e';
          i += 2;
          continue;
        }
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

CandidateScore score_import_candidate(const Track& candidate, std::string_view title,
                                      std::string_view artist, double duration_sec) {
  const CandidateScore reject{};
  {
    const std::string cand_low = lower(candidate.title);
    const std::string want_low = lower(title);
    for (std::string_view word : kVersionWords)
      if (contains(cand_low, word) && !contains(want_low, word)) return reject;
  }

  const std::string w = normalize_import_title(title);
  const std::string c = normalize_import_title(candidate.title);
  if (w.empty() || c.empty()) return reject;
  const std::string tw = transliterate_cyrillic(w);
  const std::string tc = transliterate_cyrillic(c);

  int32_t score = 0;
  if (c == w || (!tw.empty() && tc == tw)) {
    score = 3;
  } else if (contains(c, w) || (w.size() >= 6 && contains(w, c))) {
    score = 1;
  } else {
    if (tw.empty()) return reject;
    if (contains(tc, tw) || (tw.size() >= 6 && contains(tw, tc)))
      score = 1;
    else
      return reject;
  }

  std::vector<std::string> keys;
  for (const auto& name : split_artist_names(artist)) {
    std::string k = compact_text_key(name);
    if (!k.empty()) keys.push_back(std::move(k));
  }
  if (!keys.empty()) {
    const std::string k = compact_text_key(candidate.artist + " " + candidate.title);
    if (k.empty()) return reject;
    const std::string tk = transliterate_cyrillic(k);
    bool matched = false;
    for (const auto& key : keys) {
      if (contains(k, key)) {
        matched = true;
        break;
      }
      const std::string tkey = transliterate_cyrillic(key);
      if (!tkey.empty() && contains(tk, tkey)) {
        matched = true;
        break;
      }
    }
    if (!matched) return reject;
    score += 3;
  }

  if (duration_sec > 0 && candidate.duration_sec > 0) {
    if (duration_sec >= 60 && candidate.duration_sec <= 32) return reject;
    const double d = std::fabs(duration_sec - candidate.duration_sec);
    if (d <= 5)
      score += 2;
    else if (d <= 15)
      score += 1;
    else if (d > 60)
      score -= 3;
  }
  if (score <= 0) return reject;
  return {true, score};
}

std::vector<Track> rank_import_candidates(std::vector<Track> candidates, std::string_view title,
                                          std::string_view artist, double duration_sec) {
  std::vector<std::pair<int32_t, Track>> kept;
  for (auto& t : candidates) {
    CandidateScore s = score_import_candidate(t, title, artist, duration_sec);
    if (s.accepted && s.score >= 3) kept.emplace_back(s.score, std::move(t));
  }
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<Track> out;
  out.reserve(kept.size());
  for (auto& [s, t] : kept) out.push_back(std::move(t));
  return out;
}

std::optional<int32_t> accept_match_candidate(std::string_view seed_source, std::string_view seed_id,
                                              std::string_view title, std::string_view artist,
                                              double duration_sec, const Track& candidate) {
  if (candidate.source == seed_source && candidate.id == seed_id) return std::nullopt;
  CandidateScore s = score_import_candidate(candidate, title, artist, duration_sec);
  if (!s.accepted || s.score < 3) return std::nullopt;
  return s.score;
}

}  // namespace zevo::core::import
