#pragma once
// The colours a page or backdrop takes from one picture or chosen colour,
// on 0xAARRGGBB values: the near-neutral test, the readable accent of a
// hero or glow, and the cover tile palette of a backdrop. Pure.

#include <cstdint>

namespace zevo::ui {

// HSL saturation ≤ 0.08; or HSV value ≤ 0.12 with HSV saturation ≤ 0.25
// (near black); or HSL lightness ≥ 0.94 with HSL saturation ≤ 0.25 (near
// white). The colour is taken fully opaque.
bool isNearlyNeutralColor(std::uint32_t argb);

// A calm tint of `c`: its HSV hue, a saturation of at most 0.46 (HSV
// saturation × value × 0.46) and its HSL lightness held within
// [minLightness, maxLightness]; a near-neutral colour becomes a grey of
// 0.06 (dark), its own lightness within 0.22..0.48, or min(max + 0.14,
// 0.42) (light). Always opaque.
std::uint32_t readableAccent(std::uint32_t c, double maxLightness, double minLightness);

struct CoverTilePalette {
  bool neutral = false;
  std::uint32_t glow = 0, shade = 0, base = 0;
  bool operator==(const CoverTilePalette&) const = default;
};
// The backdrop's colours for a base colour: in colour mode a near-neutral
// base gives greys by its lightness, the vividness and whether `surface` is
// dark (neutral); otherwise the glow is the base held within a saturation
// and lightness band, the shade a darker glow (colour mode) or the glow
// moved towards `tint` (picture modes), and the base the opaque surface.
CoverTilePalette coverTilePalette(std::uint32_t tint, bool colourMode, std::uint32_t base,
                                  std::uint32_t surface, bool vivid);

}  // namespace zevo::ui
