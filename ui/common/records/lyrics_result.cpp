/*
 * Converts lyrics between JSON and a value that can be hashed, and tidies their timing. Parsing
 * checks the types of the texts, times and duration, then sends the synced lines through the
 * sort-and-merge step, while writing emits the lines as they stand. The tempo and offset helpers
 * replace non-finite input first, then clamp, then snap to a grid. Nothing is kept between calls.
 */
#include "ui/common/records/lyrics_result.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "ui/common/matching/text_match.h"
#include "ui/common/records/record_hash.h"

namespace zevo::ui {

// The three flags share the same two bool hashes, so the order-dependent hashCombine is what tells
// one set flag from another; a plain xor would not.
std::size_t hashValue(const LyricsResult& r) {
  std::size_t h = hashValue(r.plain);
  h = hashCombine(h, hashValue(r.synced));
  h = hashCombine(h, hashValue(r.instrumental));
  h = hashCombine(h, hashValue(r.duration));
  h = hashCombine(h, hashValue(r.source));
  h = hashCombine(h, hashValue(r.speedScaled));
  return hashCombine(h, hashValue(r.aligned));
}

namespace {

// Gives at least one element: "" yields one empty part and "a\n" yields "a" and "".
std::vector<std::string> splitLines(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t nl = s.find('\n', start);
    out.emplace_back(
        s.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

double roundHalfAway(double v) {
  return std::round(v);
}

// An explicit null counts as a missing key. The result points into `j`, so it must not outlive it.
const nlohmann::json* member(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string stringMember(const nlohmann::json& j, const char* key) {
  const nlohmann::json* v = member(j, key);
  if (!v) return {};
  if (!v->is_string())
    throw std::invalid_argument(std::string("lyrics: \"") + key + "\" is not a string");
  return v->get<std::string>();
}

// Lenient where stringMember throws: 1 or "true" simply reads as false.
bool isTrue(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

// The source named by `key`: trimmed, absent when empty or "none".
std::optional<std::string> sourceMember(const nlohmann::json& j, const char* key) {
  // Lower case serves only the comparison; the name keeps its own case.
  std::string s = trimText(stringMember(j, key));
  if (s.empty() || lowerText(s) == "none") return std::nullopt;
  return s;
}

}  // namespace

bool LyricsResult::isEmpty() const {
  return !instrumental && synced.empty() && trimText(plain).empty();
}

LyricsResult LyricsResult::fromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::invalid_argument("lyrics: not an object");
  LyricsResult r;
  r.plain = stringMember(j, "plain");
  if (const nlohmann::json* lines = member(j, "synced")) {
    if (!lines->is_array()) throw std::invalid_argument("lyrics: \"synced\" is not a list");
    for (const auto& e : *lines) {
      // An entry that is no object is skipped, but a wrong type inside an object rejects the whole
      // result.
      if (!e.is_object()) continue;
      core::LrcLine l;
      if (const nlohmann::json* t = member(e, "time_sec")) {
        if (!t->is_number()) throw std::invalid_argument("lyrics: \"time_sec\" is not a number");
        l.time_sec = t->get<double>();
      }
      l.text = stringMember(e, "text");
      r.synced.push_back(std::move(l));
    }
  }
  r.instrumental = isTrue(j, "instrumental");
  if (const nlohmann::json* d = member(j, "duration")) {
    if (!d->is_number()) throw std::invalid_argument("lyrics: \"duration\" is not a number");
    const double v = d->get<double>();
    // Also false for NaN, so that leaves the duration absent too.
    if (v > 0) r.duration = v;
  }
  r.source = sourceMember(j, "provider");
  // A "provider" of "None" or blanks falls through as well. When it does name a source, "source"
  // is not looked at, whatever its type.
  if (!r.source) r.source = sourceMember(j, "source");
  // Both spellings are read; toJson writes only the first.
  r.speedScaled = isTrue(j, "speed_scaled") || isTrue(j, "speedScaled");
  r.aligned = isTrue(j, "aligned");
  r.synced = normalizeSyncedLines(std::move(r.synced));
  return r;
}

nlohmann::ordered_json LyricsResult::toJson() const {
  nlohmann::ordered_json j;
  j["plain"] = plain;
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  // Each inner pair starts with a string, so nlohmann builds an object here and not an array of
  // arrays.
  for (const auto& l : synced) lines.push_back({{"time_sec", l.time_sec}, {"text", l.text}});
  j["synced"] = std::move(lines);
  j["instrumental"] = instrumental;
  if (duration) j["duration"] = *duration;
  if (source) j["provider"] = *source;
  j["speed_scaled"] = speedScaled;
  j["aligned"] = aligned;
  return j;
}

std::vector<core::LrcLine> normalizeSyncedLines(std::vector<core::LrcLine> lines) {
  // This skips the trimming too: a single line keeps its outer blanks.
  if (lines.size() < 2) return lines;
  // Stability matters for equal times: the input order decides the order of the joined parts.
  std::stable_sort(lines.begin(), lines.end(), [](const core::LrcLine& a, const core::LrcLine& b) {
    return a.time_sec < b.time_sec;
  });
  std::vector<core::LrcLine> out;
  out.reserve(lines.size());
  for (auto& line : lines) {
    std::string text = trimText(line.text);
    // Measured from the kept line, whose time does not move on a merge: of 1.00, 1.03 and 1.06 the
    // second joins the first and the third starts a new line. A blank line neither merges nor is
    // merged into.
    if (!out.empty() && !text.empty() && !trimText(out.back().text).empty() &&
        std::abs(line.time_sec - out.back().time_sec) <= 0.04) {
      std::vector<std::string> parts;
      // The kept text may already hold several parts, so it is split again to find repeats.
      // "Hello" followed by "hello\nHola" becomes "Hello\nHola".
      for (auto& p : splitLines(out.back().text)) parts.push_back(trimText(p));
      std::vector<std::string> lowered;
      for (const auto& p : parts) lowered.push_back(lowerText(p));
      for (auto& p : splitLines(text)) {
        std::string part = trimText(p);
        if (part.empty()) continue;
        std::string low = lowerText(part);
        if (std::find(lowered.begin(), lowered.end(), low) != lowered.end()) continue;
        parts.push_back(std::move(part));
        lowered.push_back(std::move(low));
      }
      std::string joined;
      for (size_t i = 0; i < parts.size(); ++i) {
        if (i) joined += '\n';
        joined += parts[i];
      }
      out.back().text = std::move(joined);
      continue;
    }
    out.push_back({line.time_sec, std::move(text)});
  }
  return out;
}

// 7.77 s times 0.8 is 6.216, stored as 6.22. Lines that round to the same time stay separate, as
// nothing is merged again here.
std::vector<core::LrcLine> scaleLrcLines(const std::vector<core::LrcLine>& lines, double factor) {
  std::vector<core::LrcLine> out;
  out.reserve(lines.size());
  for (const auto& l : lines)
    out.push_back({roundHalfAway(l.time_sec * factor * 100) / 100, l.text});
  return out;
}

double normalizeLyricsTempo(double tempo) {
  // Tested before the clamp, which would turn infinity into 1.8 and let NaN through.
  if (!std::isfinite(tempo)) return 1.0;
  // 1.13 * 20 = 22.6 rounds to 23, giving 1.15.
  const double v = roundHalfAway(std::clamp(tempo, 0.5, 1.8) * 20) / 20;
  return std::abs(v - 1.0) < 1e-6 ? 1.0 : v;
}

double normalizeLyricsOffset(double seconds) {
  if (!std::isfinite(seconds)) return 0.0;
  // 1.3 * 2 = 2.6 rounds to 3, giving 1.5.
  const double v = roundHalfAway(std::clamp(seconds, -10.0, 10.0) * 2) / 2;
  // Also clears the sign of zero: -0.2 rounds to -0.0 and comes back as 0.0.
  return std::abs(v) < 1e-6 ? 0.0 : v;
}

}  // namespace zevo::ui
