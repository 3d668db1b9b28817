#pragma once
// The UI's lyrics value: the engine's lyrics (plain text, synced lines, the
// instrumental flag) with where they came from and whether their timing
// already fits the track. Compared by value, the synced lines element by
// element, so separately built but equal results are equal and hash alike.

#include <cstddef>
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
};

// Ordered combination of plain, the lines, instrumental, duration, source,
// speedScaled and aligned.
std::size_t hashValue(const LyricsResult& r);

}  // namespace zevo::ui
