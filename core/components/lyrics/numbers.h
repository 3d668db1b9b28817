#pragma once
// Number reading and rounding shared by the LRC reader, the title tags and
// the cache key.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zevo::core::lyrics {

// Reads a whole text as a decimal real: optional sign, digits with an
// optional fraction, an optional exponent; "inf", "infinity" and "nan" in any
// ASCII case as well. Nothing else may stand before or after it. A value out
// of the range of a double reads as an infinity of its sign.
std::optional<double> read_decimal(std::string_view text);

// Rounds to the nearest whole number, halves away from zero.
double round_half_away(double v);

// A duration in seconds rounded to whole seconds, halves away from zero, as
// an unsigned count: 0 for values below 0.5 or NaN, the largest value at or
// above 2^64.
std::uint64_t whole_seconds(double v);

}  // namespace zevo::core::lyrics
