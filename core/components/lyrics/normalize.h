#pragma once
// Query normalisation: a title and artist as the player has them (video
// uploads with the artist in the title, track numbers, channel names) become
// the query the engine searches, keys and scores with.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/components/lyrics/clean.h"

namespace zevo::core::lyrics {

struct LyricsQuery {
  std::string artist;                // primary artist; may be empty
  std::string title;                 // primary title; may be empty
  std::string alt_artist;            // the artist field as given, cleaned
  std::vector<std::string> artists;  // artist name variants
  TagSet tags;
  std::optional<std::uint16_t> speed_percent;
  TempoTag tempo = TempoTag::Normal;
  bool artist_from_title = false;
};

LyricsQuery lyrics_query_variants(std::string_view title, const std::optional<std::string>& artist);

// (primary artist, primary title), in this order.
std::pair<std::string, std::string> normalize_title_artist(
    std::string_view title, const std::optional<std::string>& artist);

// Whether a dash without spaces separates an artist from a title rather than
// joining a compound word ("Hi-Fi", "Санкт-Петербург").
bool dash_split_plausible(std::string_view left, std::string_view right);

}  // namespace zevo::core::lyrics
