#pragma once
// Pure text rules that decide whether a provider search result is the same
// recording as a wanted (title, artist, duration) entry, and how good the
// match is. No I/O, no shared state, no failure. Texts are UTF-8; lengths
// are byte lengths; lower-casing and letter/digit classes follow Unicode
// (GLib), so Cyrillic, Greek and CJK titles compare as Latin ones do.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/track.h"

namespace zevo::core::import {

// Lower-cased, "ё" read as "е", only letters and digits of any script kept.
std::string compact_text_key(std::string_view text);
// Lower-cased, bracket groups and version tails (" feat.", " - live", ...)
// removed, then compact_text_key.
std::string normalize_import_title(std::string_view title);
// Artist names in order: lower-cased, split at ",", "&", ";", "/" and the
// words " and ", " и ", " x ", " feat. ", " ft. ", " featuring ", " with ".
std::vector<std::string> split_artist_names(std::string_view artist);
// Lower-case Cyrillic letters spelled in Latin letters; all else unchanged.
std::string transliterate_cyrillic(std::string_view text);

struct CandidateScore {
  bool accepted = false;
  int32_t score = 0;  // meaningful only when accepted; at most 8
};

// Title 3 (equal) or 1 (contained), +3 for a matching artist, +2/+1/0/-3
// for the duration difference; version words ("remix", "karaoke", ...) the
// wanted title lacks reject. A duration of 0 or less counts as missing.
CandidateScore score_import_candidate(const Track& candidate, std::string_view title,
                                      std::string_view artist, double duration_sec);
// The test applied to cross-provider candidates: the seed itself (same
// source and id, exact bytes) is refused, and so is a candidate the scorer
// rejects or scores below 3. The score when accepted.
std::optional<int32_t> accept_match_candidate(std::string_view seed_source, std::string_view seed_id,
                                              std::string_view title, std::string_view artist,
                                              double duration_sec, const Track& candidate);
// Candidates accepted with 3 or more, best first; equal scores keep their
// input order.
std::vector<Track> rank_import_candidates(std::vector<Track> candidates, std::string_view title,
                                          std::string_view artist, double duration_sec);

}  // namespace zevo::core::import
