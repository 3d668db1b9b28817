#pragma once
// Accent colours: the twelve named accents and the "#rrggbb" colour texts
// that settings, profiles and the service exchange.

#include <optional>
#include <string>
#include <string_view>

#include "toolkit/theme/color.h"

namespace zevo::ui {

using Color = kit::ArgbColor;  // 8-bit ARGB theme colour

inline constexpr Color kDefaultAccent{0xFF8B6CFFu};  // violet

// "#" and six hex digits, lower case, zero-padded ("#000aff"); alpha dropped.
std::string colorToHex(Color c);
// Exactly "#" followed by six hex digits (either case); none otherwise.
std::optional<Color> parseHexColor(std::string_view value);
bool isHexColor(std::string_view value);
// The palette colour of that exact name, else the parsed colour text, else violet.
Color accentColorByName(std::string_view name);

}  // namespace zevo::ui
