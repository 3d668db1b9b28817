/*
 * Computes playback decisions, gains and normalised strings from the arguments alone, keeping
 * nothing between calls. The loudness functions form a chain: the decibels from trackGainDb are
 * what trackAttenuation turns into a volume factor. Unknown durations, absent tracks and missing
 * bands lead to defaults instead of errors.
 */
#include "ui/player/player_rules.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "toolkit/async/gobject_ref.h"

namespace zevo::ui {

const char* repeatModeName(RepeatMode m) {
  switch (m) {
    case RepeatMode::all:
      return "all";
    case RepeatMode::one:
      return "one";
    default:
      return "off";
  }
}

Micros clampResumePosition(Micros position, std::optional<Micros> duration) {
  if (position <= Micros{0}) return Micros{0};
  if (!duration || *duration <= Micros{3'000'000}) return position;
  // For a 180 s track, 179.5 s becomes 178.8 s. The 3 s test above keeps the difference positive.
  return std::min(position, *duration - Micros{1'200'000});
}

// The checks run from strongest to weakest and the first match wins. For 70 s heard of 200 s
// (share 0.35), a natural end gives "complete" through the 30 s rule, while a stop gives no
// outcome: too little for "partial", too much for "skip".
std::optional<std::string> judgeListenOutcome(bool endedNaturally, bool userSkip, bool waveMode,
                                              int64_t durationMs, double trackSeconds,
                                              int64_t listenedMs) {
  const double d = durationMs >= 1 ? durationMs / 1000.0 : trackSeconds;
  const double f = listenedMs / 1000.0;
  // Without a length the share is 0, so the rules on seconds heard decide.
  const double share = d > 0 ? f / d : 0;
  if (endedNaturally && (share >= 0.5 || f >= 30)) return "complete";
  if ((d > 0 && share >= 0.85) || (!(d > 0) && f >= 120)) return "complete";
  if (share >= 0.4 || f >= 90) return "partial";
  if ((f >= 1.5 || (userSkip && waveMode)) && share < 0.3) return "skip";
  return std::nullopt;
}

double naturalEndNeedSeconds(double d) {
  // 8 s needs 5, 40 s needs 20 and 200 s needs 30.
  return d > 0 ? std::clamp(d / 2, 5.0, 30.0) : 15.0;
}

int64_t listenThresholdMs(int64_t seconds) {
  // 45 s gives 22500 ms; zero, negative and longer durations get the fixed 30 s.
  if (seconds >= 1 && seconds <= 59)
    return static_cast<int64_t>(std::llround(seconds / 2.0 * 1000));
  return 30'000;
}

QueueWindow windowAround(int start, int length) {
  // Start 10 of 20 gives [5, 20), start 3 of 100 gives [0, 28). The length must not be negative,
  // as clamp needs ordered bounds.
  return {std::clamp(start - 5, 0, length), std::clamp(start + 25, 0, length)};
}

double trackGainDb(bool normalize, const Track* track, std::optional<double> cached) {
  if (!normalize || !track) return 0;
  // A cached gain takes precedence over the default for the source.
  if (cached) return std::clamp(*cached, -8.0, 6.0);
  return track->source == "soundcloud" ? -2.5 : 0.0;
}

double trackAttenuation(double gainDb) {
  if (gainDb >= 0) return 1.0;
  // -6 dB gives about 0.5. The lowest gain from trackGainDb, -8 dB, gives about 0.4 and stays
  // above the floor.
  return std::clamp(std::pow(10.0, gainDb / 20.0), 0.35, 1.0);
}

std::vector<double> eqGainsForPlayer(
    int count, const std::vector<std::pair<std::string, std::vector<double>>>& overrides,
    const Track* track, const std::optional<std::vector<double>>& global) {
  if (count < 1) return {};
  // Points into the arguments, so nothing is copied. The last matching override wins, and an empty
  // one still hides the global gains, giving zeros.
  const std::vector<double>* src = nullptr;
  if (track) {
    const std::string key = trackKey(*track);
    for (const auto& [k, v] : overrides)
      if (k == key) src = &v;
  }
  if (!src && global) src = &*global;
  std::vector<double> out(count, 0.0);
  if (src)
    for (int j = 0; j < count && j < static_cast<int>(src->size()); ++j)
      out[j] = std::isfinite((*src)[j]) ? (*src)[j] : 0.0;
  return out;
}

std::vector<double> sanitizeEqGains(const std::vector<double>& gains) {
  std::vector<double> out;
  out.reserve(gains.size());
  // Tested before clamping because clamp would let NaN through.
  for (double g : gains) out.push_back(std::isfinite(g) ? std::clamp(g, -24.0, 24.0) : 0.0);
  return out;
}

std::string encodeEqOverrides(
    const std::vector<std::pair<std::string, std::vector<double>>>& overrides) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  for (const auto& [key, gains] : overrides) {
    if (key.empty() || gains.empty()) continue;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (double g : gains) {
      const double v = std::isfinite(g) ? std::clamp(g, -24.0, 24.0) : 0.0;
      // Rounds by way of text. Adding 0.0 turns a negative zero, as from -0.00001, into plain 0.
      list.push_back(std::strtod(fmt::format("{:.4f}", v).c_str(), nullptr) + 0.0);
    }
    o[key] = std::move(list);
  }
  return o.dump();
}

int artworkDecodeSize(std::optional<double> size, double ratio) {
  if (!size) return 512;
  // Positive infinity must be tested before the general non-finite check, which would give 512.
  if (std::isinf(*size) && *size > 0) return 1024;
  if (!std::isfinite(*size) || *size <= 0) return 512;
  const double px = std::ceil(*size * ratio);
  // Size 100 at ratio 3 needs 300 pixels and gets 384.
  for (int b : {64, 128, 192, 256, 384, 512, 768, 1024})
    if (b >= px) return b;
  return 1024;
}

std::string normalizeArtistKey(std::string_view artist) {
  std::string s =
      kit::takeGString(g_utf8_strdown(artist.data(), static_cast<gssize>(artist.size())));
  // Lower-casing came first, so "Ё" is covered too. Both letters take two bytes in UTF-8.
  for (std::size_t p; (p = s.find("ё")) != std::string::npos;) s.replace(p, 2, "е");
  // Collapse white space first so separators match whatever blanks surround them.
  std::string c;
  // A blank is written only once another character follows, so leading and trailing ones vanish.
  bool blank = false;
  for (char ch : s) {
    if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v') {
      blank = true;
      continue;
    }
    if (blank && !c.empty()) c += ' ';
    blank = false;
    c += ch;
  }
  // The earliest separator wins whatever its place in the list: "anna feat. bo & cy" is cut at 4,
  // leaving "anna".
  std::size_t cut = c.size();
  for (const char* sep :
       {",", ";", " & ", " feat.", " feat ", " ft.", " ft ", " featuring ", " vs.", " x ", " × "})
    // A separator at the very start is part of the name, not a cut.
    if (auto p = c.find(sep); p != std::string::npos && p > 0) cut = std::min(cut, p);
  c.resize(cut);
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

namespace {

// Trimmed of Unicode white space at both ends, in lower case.
std::string foldedTrimmed(std::string_view text) {
  if (text.empty()) return {};
  // g_utf8_strdown and the character steps below need valid UTF-8.
  std::string valid =
      kit::takeGString(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  std::string lower =
      kit::takeGString(g_utf8_strdown(valid.data(), static_cast<gssize>(valid.size())));
  const char* begin = lower.c_str();
  const char* end = begin + lower.size();
  while (begin < end && g_unichar_isspace(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    // Steps back by whole characters, since a white space such as U+2003 takes several bytes.
    const char* last = g_utf8_find_prev_char(begin, end);
    if (!last || !g_unichar_isspace(g_utf8_get_char(last))) break;
    end = last;
  }
  return std::string(begin, end);
}

}  // namespace

bool isPlaceholderTrackInfo(std::string_view title, std::string_view artist) {
  const std::string t = foldedTrimmed(title);
  if (t.empty() || t == "скачанный трек" || t == "downloaded track") return true;
  // An empty artist beside a real title is not a placeholder.
  const std::string a = foldedTrimmed(artist);
  return a == "soundcloud" || a == "youtube" || a == "bandcamp" || a == "local";
}

}  // namespace zevo::ui
