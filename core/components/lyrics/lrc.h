#pragma once
// The engine's LRC reader: time tags (several per line), the offset tag,
// header tags, credit lines, word-timing tags and untimed lines between timed
// ones. It never fails; what it cannot read becomes text or is dropped.

#include <string>
#include <string_view>
#include <vector>

#include "contract/records.h"

namespace zevo::core::lyrics {

// Lines sorted by time (ascending, finite, never negative); lines that start
// within 40 ms of each other are merged into one with several rows.
std::vector<LrcLine> parse_synced_lyrics(std::string_view lrc_text, bool hour_flag);

// The words of a line without inline time tags, white space collapsed; a
// lone music note gives the empty text.
std::string clean_lyric_text(std::string_view text);

// Whether the text between a pair of brackets is a time.
bool is_time_tag(std::string_view inside);

}  // namespace zevo::core::lyrics
