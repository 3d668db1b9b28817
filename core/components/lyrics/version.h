#pragma once
// What a title tail says about the upload rather than the song: version and
// medium notes, and sped-up or slowed edits.

#include <optional>
#include <string_view>

namespace zevo::core::lyrics {

enum class TempoTag { Normal, SpedUp, Slowed };

// "normal", "spedup" or "slowed".
std::string_view tempo_tag_text(TempoTag t);

// True when the text after a separator only describes the version, medium
// or upload (or is empty); false when it may be a song title.
bool is_version_suffix(std::string_view text);

TempoTag tempo_tag_of(std::string_view text);

// A playback factor such as 1.25 named in the text ("1.25x", "x0,8"):
// finite, from 0.45 to 2.2 and at least 0.03 away from 1.
std::optional<double> speed_factor(std::string_view text);

}  // namespace zevo::core::lyrics
