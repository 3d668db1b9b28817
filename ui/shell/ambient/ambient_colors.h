#pragma once
// Colour maths of the ambient layers on 0xAARRGGBB values: the vivid base
// colour and the few scheme roles the layers paint with; the readable
// accent, the near-neutral test and the cover tile palette are the shared
// ones of ui/common/theme_colors. Pure.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/common/theme_colors/cover_colors.h"

namespace zevo::ui {

// The scheme roles the ambient layers use, from the app's accent and preset.
struct AmbientScheme {
  std::uint32_t surface = 0xFF07070B;
  std::uint32_t primary = 0xFF9B7BFF;
  std::uint32_t primaryContainer = 0xFF281E4C;
  std::uint32_t tertiary = 0xFFE8B9D5;
  bool dark = true;  // WCAG luminance of the surface below 0.5
  bool operator==(const AmbientScheme&) const = default;
};
AmbientScheme ambientSchemeFor(std::string_view accentName, std::string_view presetId,
                               std::optional<std::uint32_t> dynamicAccent);

// A strong version of `c` with its HSL lightness held within
// [lower, upper]; near-neutral colours become greys.
std::uint32_t vividBaseColor(std::uint32_t c, double upper = 0.54, double lower = 0.34);

// Straight mix from a (t = 0) to b (t = 1), alpha included.
std::uint32_t mixColors(std::uint32_t a, std::uint32_t b, double t);

}  // namespace zevo::ui
