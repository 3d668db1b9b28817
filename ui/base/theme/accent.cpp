/*
 * Turns colours into "#rrggbb" text and back, and resolves an accent setting that may hold either
 * a palette name or such a text.
 */
#include "ui/base/theme/accent.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace zevo::ui {

std::string colorToHex(Color c) { return fmt::format("#{:02x}{:02x}{:02x}", c.red(), c.green(), c.blue()); }

std::optional<Color> parseHexColor(std::string_view value) {
  // The length test comes first, so front() never sees an empty view, and a nine-character text
  // with an alpha pair such as "#80FFFFFF" is refused before parsing.
  if (value.size() != 7 || value.front() != '#') return std::nullopt;
  return Color::parse(value);
}

bool isHexColor(std::string_view value) { return parseHexColor(value).has_value(); }

Color accentColorByName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, uint32_t>, 12> kPalette{{
      {"violet", 0xFF8B6CFFu},
      {"indigo", 0xFF6366F1u},
      {"blue", 0xFF4F8DFFu},
      {"sky", 0xFF38BDF8u},
      {"teal", 0xFF2EC4B6u},
      {"green", 0xFF3FBF7Fu},
      {"lime", 0xFF84CC16u},
      {"amber", 0xFFF59E0Bu},
      {"orange", 0xFFFF8A3Du},
      {"crimson", 0xFFEF4444u},
      {"pink", 0xFFFF5C9Au},
      {"magenta", 0xFFD946EFu},
  }};
  for (auto [n, argb] : kPalette)
    if (n == name) return Color(argb);
  // Reached when no name matched: "#00ff00" is parsed, while "Crimson" and "" end as violet.
  return parseHexColor(name).value_or(kDefaultAccent);
}

}  // namespace zevo::ui
