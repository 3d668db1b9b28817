#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/theme/cam16.h"
#include "toolkit/theme/color.h"

namespace kit = zevo::kit;

// Reference appearance values of the sRGB primaries and white under the
// standard viewing conditions.
TEST(Cam16, PrimariesMatchReference) {
  struct Case {
    uint32_t argb;
    double hue, chroma, j, tone;
  } cases[] = {
      {0xFFFF0000u, 27.408, 113.357, 46.445, 53.233},
      {0xFF00FF00u, 142.139, 108.410, 79.331, 87.737},
      {0xFF0000FFu, 282.788, 87.230, 25.465, 32.302},
      {0xFFFFFFFFu, 209.492, 2.869, 100.0, 100.0},
  };
  for (auto& c : cases) {
    auto cam = kit::Cam16::fromArgb(c.argb);
    EXPECT_NEAR(cam.hue, c.hue, 0.001) << std::hex << c.argb;
    EXPECT_NEAR(cam.chroma, c.chroma, 0.001) << std::hex << c.argb;
    EXPECT_NEAR(cam.j, c.j, 0.001) << std::hex << c.argb;
    EXPECT_NEAR(kit::Hct::fromArgb(c.argb).tone(), c.tone, 0.001);
  }
  auto black = kit::Cam16::fromArgb(0xFF000000u);
  EXPECT_EQ(black.chroma, 0);
  EXPECT_EQ(black.j, 0);
}

TEST(Cam16, ViewedRoundTrip) {
  for (uint32_t v = 0; v < 0x1000000u; v += 0x0F0E0Du) {
    uint32_t argb = 0xFF000000u | v;
    EXPECT_EQ(kit::Cam16::fromArgb(argb).toArgb(), argb) << std::hex << argb;
  }
}

// Every sRGB colour, turned into HCT and solved back, is itself.
TEST(Hct, SolverReturnsTheColourItCameFrom) {
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) {
        uint32_t argb = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        auto h = kit::Hct::fromArgb(argb);
        EXPECT_EQ(kit::solveHct(h.hue(), h.chroma(), h.tone()), argb) << std::hex << argb;
      }
}

// Out of gamut the solver keeps the tone and the hue and gives up chroma.
TEST(Hct, SolverKeepsToneAndHue) {
  for (double hue = 15; hue < 360; hue += 30)
    for (double chroma : {0.0, 10.0, 40.0, 80.0, 150.0})
      for (double tone = 5; tone <= 95; tone += 15) {
        auto got = kit::Hct::from(hue, chroma, tone);
        EXPECT_NEAR(got.tone(), tone, 0.5) << hue << " " << chroma << " " << tone;
        // Greys keep the small chroma that CAM16 gives neutral colours.
        EXPECT_LE(got.chroma(), chroma + 3.0);
        if (got.chroma() > 5.0 && tone >= 10) {
          // 8-bit quantisation moves the hue more the less colourful it is.
          double d = std::fabs(kit::sanitizeDegrees(got.hue() - hue + 180) - 180);
          EXPECT_LE(d, std::max(2.0, 45.0 / got.chroma())) << hue << " " << chroma << " " << tone;
        }
      }
  EXPECT_EQ(kit::Hct::from(120, 50, 100).argb(), 0xFFFFFFFFu);
  EXPECT_EQ(kit::Hct::from(120, 50, 0).argb(), 0xFF000000u);
  EXPECT_EQ(kit::Hct::from(NAN, INFINITY, 50).argb(), kit::argbFromLstar(50));
}
