#pragma once
// Name comparison: channel suffixes, similarity of titles and names, artist
// lists split into single names, dash tails.

#include <string>
#include <string_view>
#include <vector>

namespace zevo::core::lyrics {

// Without " - Topic" and "VEVO" (those exact spellings, and lower case).
std::string clean_channel_name(std::string_view text);

// 0 to 1; 1 when equal after compact_key. Levenshtein over characters of the
// compact keys, raised to 0.9 when every word of the shorter text occurs in
// the longer one.
double title_similarity(std::string_view a, std::string_view b);

// Single artist names, lower-cased, ё folded; producers left out.
std::vector<std::string> artist_name_parts(std::string_view text);

// clean_title without versions, then dash tails that name version tags.
std::string strip_dash_suffix(std::string_view text);

}  // namespace zevo::core::lyrics
