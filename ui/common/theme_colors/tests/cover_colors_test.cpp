// The shared colour rules of pictures and chosen colours: the near-neutral
// test (HSL saturation), the readable accent within its lightness band and
// the cover tile palette's greys, glow, shade and base.
#include "ui/common/theme_colors/cover_colors.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "toolkit/theme/color.h"

namespace zevo::ui {
namespace {

kit::Hsl hsl(std::uint32_t c) {
  return kit::toHsl(kit::ArgbColor(c));
}

TEST(CoverColors, NearlyNeutral) {
  const std::pair<std::uint32_t, bool> cases[] = {
      {0xFF808080, true},  {0xFF000000, true},  {0xFFFFFFFF, true},
      {0xFF141210, true},   // near black
      {0xFF1A1410, false},  // dark but saturated enough
      {0xFFF6F5F8, true},   // near white
      {0xFFF0E8E0, false},  // light and warm: a low HSV saturation, not a low HSL one
      {0x00808080, true},   // taken opaque
      {0xFF3366CC, false}, {0xFFFF0000, false}, {0xFF7A5210, false},
  };
  for (auto [c, neutral] : cases) EXPECT_EQ(isNearlyNeutralColor(c), neutral) << std::hex << c;
}

TEST(CoverColors, ReadableAccentHoldsItsLightnessBand) {
  struct Case {
    std::uint32_t in;
    double maxL, minL;
    double lightness, saturation;
  } cases[] = {
      {0xFF000000, 0.32, 0.16, 0.06, 0},  // near black: a fixed dark grey
      {0xFF808080, 0.32, 0.16, 0.48, 0},  // mid grey: its lightness within 0.22..0.48
      {0xFF303030, 0.32, 0.16, 0.22, 0},
      {0xFFEEEEEE, 0.32, 0.16, 0.42, 0},  // light grey: min(max + 0.14, 0.42)
      {0xFFEEEEEE, 0.24, 0.14, 0.38, 0},
      {0xFFFF0000, 0.32, 0.16, 0.32, 0.46},  // saturated: 0.46 at most, clamped down
      {0xFF0A1A40, 0.32, 0.16, 0.16, 0.1},   // dark blue: HSV s × v × 0.46, clamped up
      {0x80FF0000, 0.24, 0.14, 0.24, 0.46},  // taken opaque
  };
  for (const Case& c : cases) {
    const std::uint32_t out = readableAccent(c.in, c.maxL, c.minL);
    EXPECT_EQ(out >> 24, 0xFFu);
    EXPECT_NEAR(hsl(out).l, c.lightness, 0.01) << std::hex << c.in;
    EXPECT_NEAR(hsl(out).s, c.saturation, 0.02) << std::hex << c.in;
  }
  EXPECT_NEAR(hsl(readableAccent(0xFFFF0000, 0.32, 0.16)).h, 0, 0.5);
}

TEST(CoverColors, TilePaletteOfANeutralColourIsGrey) {
  const std::uint32_t dark = 0xFF07070B, light = 0xFFF4F2F8;
  struct Case {
    std::uint32_t base, surface;
    bool vivid;
    double glow, shade;
    std::uint32_t fill;
  } cases[] = {
      {0xFF000000, dark, false, 0.07, 0.04, 0xFF060606},
      {0xFF000000, light, true, 0.11, 0.06, 0xFF141414},
      {0xFFFFFFFF, dark, false, 0.64, 0.46, 0xFF121212},
      {0xFFFFFFFF, light, true, 0.96, 0.88, 0xFFF6F6F6},
      {0xFF808080, dark, false, 0.46, 0.33, 0xFF101010},
      {0xFF333333, light, true, 0.3, 0.216, 0xFFE6E6E6},
  };
  for (const Case& c : cases) {
    const CoverTilePalette p = coverTilePalette(0xFFE8B9D5, true, c.base, c.surface, c.vivid);
    EXPECT_TRUE(p.neutral);
    EXPECT_NEAR(hsl(p.glow).l, c.glow, 0.01) << std::hex << c.base;
    EXPECT_NEAR(hsl(p.shade).l, c.shade, 0.01) << std::hex << c.base;
    EXPECT_LT(hsl(p.glow).s, 0.02);
    EXPECT_EQ(p.base, c.fill) << std::hex << c.base;
  }
}

TEST(CoverTilePalette, ASaturatedColourGlowsWithinItsBandOverTheSurface) {
  const std::uint32_t surface = 0xFF07070B, tint = 0xFFE8B9D5;
  for (bool vivid : {false, true}) {
    const CoverTilePalette p = coverTilePalette(tint, true, 0xFFFF2040, surface, vivid);
    EXPECT_FALSE(p.neutral);
    EXPECT_LE(hsl(p.glow).l, vivid ? 0.5 + 1e-3 : 0.38 + 1e-3);
    EXPECT_LE(hsl(p.glow).s, vivid ? 0.9 + 1e-3 : 0.65 + 1e-3);
    // The shade is the darker glow.
    EXPECT_NEAR(hsl(p.shade).l, std::clamp(hsl(p.glow).l * 0.74, 0.1, 0.4), 0.01);
    EXPECT_EQ(p.base, surface);
  }
  // Picture modes: the shade is the glow moved towards the tint.
  const CoverTilePalette picture = coverTilePalette(tint, false, 0xFF3366CC, 0x8007070B, false);
  EXPECT_EQ(picture.shade,
            kit::mix(kit::ArgbColor(picture.glow), kit::ArgbColor(tint), 0.28).opaque().argb);
  EXPECT_EQ(picture.base, 0xFF07070Bu);
  // A grey in a picture mode is no neutral palette.
  EXPECT_FALSE(coverTilePalette(tint, false, 0xFF808080, surface, false).neutral);
}

}  // namespace
}  // namespace zevo::ui
