#pragma once
// Colour maths of the ambient layers on 0xAARRGGBB values: the vivid base
// colour, the readable accent, the near-neutral test, the cover tile palette
// and the few scheme roles the layers paint with. Pure.

#include <cstdint>
#include <optional>
#include <string_view>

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

// HSV saturation ≤ 0.08; or value ≤ 0.12 with saturation ≤ 0.25; or HSL
// lightness ≥ 0.94 with saturation ≤ 0.25.
bool isNearlyNeutralColor(std::uint32_t argb);

// A strong version of `c` with its HSL lightness held within
// [lower, upper]; near-neutral colours become greys.
std::uint32_t vividBaseColor(std::uint32_t c, double upper = 0.54, double lower = 0.34);

// `c` made legible on the dark surfaces: saturation at least `minSaturation`,
// lightness within 0.5 ± `lightnessSpread` (a little more above); near-
// neutral colours become mid greys.
std::uint32_t readableAccent(std::uint32_t c, double minSaturation = 0.24,
                             double lightnessSpread = 0.14);

struct CoverTilePalette {
  bool neutral = false;
  std::uint32_t first = 0, second = 0, fill = 0;
  bool operator==(const CoverTilePalette&) const = default;
};
// The two glow colours and the fill behind them for a base colour: in colour
// mode the base itself leads, else its readable (or vivid) form; the second
// colour leans 42 % towards `accent`; the fill is the surface tinted by the
// base (more when vivid), always opaque.
CoverTilePalette coverTilePalette(std::uint32_t accent, bool colorMode, std::uint32_t base,
                                  std::uint32_t surface, bool vivid);

// Straight mix from a (t = 0) to b (t = 1), alpha included.
std::uint32_t mixColors(std::uint32_t a, std::uint32_t b, double t);

}  // namespace zevo::ui
