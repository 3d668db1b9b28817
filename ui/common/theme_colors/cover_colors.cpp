/*
 * Derives page and backdrop colours from one ARGB value by clamping its saturation and lightness.
 * The near-neutral test comes first in readableAccent and in the colour mode of coverTilePalette,
 * sending greyish input to plain greys instead of a tinted result. Input alpha is dropped
 * throughout, and the resulting colours are opaque.
 */
#include "ui/common/theme_colors/cover_colors.h"

#include <algorithm>

#include "toolkit/theme/color.h"

namespace zevo::ui {
namespace {

using kit::ArgbColor;

std::uint32_t grey(double lightness) {
  return kit::fromHsl({0, 0, std::clamp(lightness, 0.0, 1.0), 1}).argb;
}

// Dark by the usual brightness estimate from the relative luminance.
bool isDark(ArgbColor c) {
  // The limit falls at a luminance of about 0.337: 0x808080 has about 0.216, and 0.266 squared is
  // 0.071, so mid grey still counts as dark.
  const double l = kit::relativeLuminance(c) + 0.05;
  return l * l <= 0.15;
}

}  // namespace

bool isNearlyNeutralColor(std::uint32_t argb) {
  const ArgbColor c = ArgbColor(argb).opaque();
  const kit::Hsl l = kit::toHsl(c);
  const kit::Hsv v = kit::toHsv(c);
  if (l.s <= 0.08) return true;
  // Near black, HSL saturation overstates a faint tint: 0x0A0A0C has 0.09 there and misses the
  // first test, but its HSV value of 0.05 and saturation of 0.17 match here.
  if (v.v <= 0.12 && v.s <= 0.25) return true;
  return l.l >= 0.94 && l.s <= 0.25;
}

std::uint32_t readableAccent(std::uint32_t argb, double maxL, double minL) {
  const ArgbColor c = ArgbColor(argb).opaque();
  const kit::Hsl hsl = kit::toHsl(c);
  if (isNearlyNeutralColor(c.argb)) {
    if (hsl.l <= 0.14) return grey(0.06);
    if (hsl.l >= 0.8) return grey(std::min(maxL + 0.14, 0.42));
    return grey(std::clamp(hsl.l, 0.22, 0.48));
  }
  const kit::Hsv hsv = kit::toHsv(c);
  // Multiplying by the HSV value calms darker colours further: 0x804040 gives 0.5 × 0.5 × 0.46,
  // about 0.12.
  const double sat = std::clamp(std::clamp(hsv.s * hsv.v, 0.0, 1.0) * 0.46, 0.0, 0.46);
  // A band given the wrong way round still yields a colour inside it.
  const double lo = std::min(minL, maxL), hi = std::max(minL, maxL);
  return kit::fromHsl({hsv.h, sat, std::clamp(hsl.l, lo, hi), 1}).argb;
}

CoverTilePalette coverTilePalette(std::uint32_t tint, bool colourMode, std::uint32_t base,
                                  std::uint32_t surface, bool vivid) {
  CoverTilePalette p;
  const ArgbColor b = ArgbColor(base).opaque();
  const kit::Hsl h = kit::toHsl(b);
  const bool dark = isDark(ArgbColor(surface).opaque());
  // Picture modes skip this branch, so there even a grey base goes through the saturation floor
  // below.
  if (colourMode && isNearlyNeutralColor(b.argb)) {
    p.neutral = true;
    double glow, shade;
    if (h.l <= 0.14) {
      glow = vivid ? 0.11 : 0.07;
      shade = vivid ? 0.06 : 0.04;
      p.base = dark ? 0xFF060606u : 0xFF141414u;
    } else if (h.l >= 0.8) {
      glow = vivid ? (dark ? 0.82 : 0.96) : (dark ? 0.64 : 0.9);
      shade = vivid ? (dark ? 0.62 : 0.88) : (dark ? 0.46 : 0.82);
      p.base = dark ? 0xFF121212u : 0xFFF6F6F6u;
    } else {
      glow = vivid ? std::clamp(h.l, 0.3, 0.58) : std::clamp(h.l, 0.22, 0.46);
      shade = std::clamp(glow * 0.72, 0.14, 0.46);
      p.base = dark ? 0xFF101010u : 0xFFE6E6E6u;
    }
    p.glow = grey(glow);
    p.shade = grey(shade);
    return p;
  }
  kit::Hsl g = h;
  g.alpha = 1;
  g.s = vivid ? std::clamp(g.s, 0.36, 0.9) : std::clamp(g.s, 0.18, 0.65);
  g.l = vivid ? std::clamp(g.l, 0.3, 0.5) : std::clamp(g.l, 0.16, 0.38);
  const ArgbColor glow = kit::fromHsl(g);
  p.glow = glow.argb;
  if (colourMode) {
    kit::Hsl s = kit::toHsl(glow);
    // The shade follows the clamped glow, not the raw base: a glow lightness of 0.5 gives 0.37.
    s.l = std::clamp(s.l * 0.74, 0.1, 0.4);
    s.s = std::clamp(s.s * 0.88, 0.12, 0.86);
    s.alpha = 1;
    p.shade = kit::fromHsl(s).argb;
  } else {
    p.shade = kit::mix(glow, ArgbColor(tint).opaque(), vivid ? 0.36 : 0.28).opaque().argb;
  }
  p.base = ArgbColor(surface).opaque().argb;
  return p;
}

}  // namespace zevo::ui
