#pragma once
// Reading the inside of an LRC time tag: mm:ss.xx, mm:ss,xx, mm:ss, mm:ss:xx,
// hh:mm:ss, hh:mm:ss.xx and the dotted mm.ss.xx.

#include <optional>
#include <string_view>

namespace zevo::core::lyrics {

// Longest time the reader gives, in seconds (100 hours). Anything longer is
// no time: it keeps every later step (offsets, tempo stretch, millisecond
// rounding) finite.
inline constexpr double kMaxLrcTimeSec = 360000.0;

// Seconds, always finite, from 0 to kMaxLrcTimeSec; no value for anything
// else. hours_allowed reads a three-part value whose last part has exactly
// two digits as hours, minutes and seconds when it fits.
std::optional<double> parse_lrc_time(std::string_view text, bool hours_allowed);

}  // namespace zevo::core::lyrics
