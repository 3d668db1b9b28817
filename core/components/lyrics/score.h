#pragma once
// Candidate scoring: which LRCLIB answers are lyrics of the wanted track,
// prepared as Lyrics (synced times stretched for sped-up and slowed
// uploads) and ranked best first without duplicates.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/components/lyrics/normalize.h"
#include "core/components/lyrics/records.h"

namespace zevo::core::lyrics {

struct ScoredLyrics {
  Lyrics lyrics;
  std::string key;   // duplicate key
  double score = 0;  // at least 1.25; higher is better
};

// Never fails; rejected candidates are left out. Best first; of equal
// scores the earlier candidate first; one item per duplicate key.
std::vector<ScoredLyrics> score_lyrics_candidates(std::vector<Record> candidates,
                                                  const LyricsQuery& query,
                                                  std::optional<double> duration);

// How well artist text a matches the raw artist field b of a candidate.
double artist_similarity(std::string_view a, std::string_view b);

}  // namespace zevo::core::lyrics
