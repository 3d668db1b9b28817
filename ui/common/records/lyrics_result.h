#pragma once
// The UI's lyrics value: the engine's lyrics (plain text, synced lines, the
// instrumental flag) with where they came from and whether their timing
// already fits the track. Compared by value, the synced lines element by
// element, so separately built but equal results are equal and hash alike.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"

namespace zevo::ui {

struct LyricsResult {
  std::string plain;
  std::vector<core::LrcLine> synced;  // in time order; never changed once built
  bool instrumental = false;
  std::optional<double> duration;     // s of the recording the lines were timed for
  std::optional<std::string> source;  // "lrclib", "musixmatch", "ytm", "netease", "genius", "local"
  bool speedScaled = false;           // times multiplied by a tempo ratio
  bool aligned = false;               // times known to fit the track as played

  // Reals compare numerically: a NaN duration or line time is never equal.
  bool operator==(const LyricsResult&) const = default;

  // Not instrumental, no synced lines and plain blank after trimming.
  bool isEmpty() const;
  bool hasLyrics() const { return !isEmpty(); }

  // The JSON form of the disk cache and the service: "plain", "synced"
  // ({"time_sec", "text"}), "instrumental", "duration" and "provider" when
  // set, "speed_scaled", "aligned". fromJson throws std::invalid_argument on
  // a value of the wrong type; missing keys take their defaults, a duration
  // of 0 or less is dropped, the source falls back from "provider" to
  // "source" ("none" in any case counts as absent), and the lines go
  // through normalizeSyncedLines.
  static LyricsResult fromJson(const nlohmann::json& j);
  nlohmann::ordered_json toJson() const;
};

// Sorted by time (stable) with lines at most 40 ms after a kept line with
// text merged into it ("\n"-joined parts, repeats dropped case-blind); two
// or more lines only, fewer come back as given.
std::vector<core::LrcLine> normalizeSyncedLines(std::vector<core::LrcLine> lines);

// Every time times `factor`, rounded to 0.01 s; texts kept.
std::vector<core::LrcLine> scaleLrcLines(const std::vector<core::LrcLine>& lines, double factor);

// Per-track lyrics timing as stored and applied: tempo 0.5..1.8 on a 0.05
// grid (1.0 exactly near 1), offset -10..10 s on a 0.5 s grid (0 exactly
// near 0). A value that is not a number gives the neutral one.
double normalizeLyricsTempo(double tempo);
double normalizeLyricsOffset(double seconds);

// Ordered combination of plain, the lines, instrumental, duration, source,
// speedScaled and aligned.
std::size_t hashValue(const LyricsResult& r);

}  // namespace zevo::ui
