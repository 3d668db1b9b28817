/*
 * Checks the colour helpers against hand-checkable values: clamping, hex text, blending, HSL and
 * HSV, WCAG contrast and CIELAB lightness. Conversions are mostly tested as round trips that must
 * return the exact 8-bit colour, so a small rounding change in either direction can fail them.
 */
#include "toolkit/theme/color.h"

#include <gtest/gtest.h>

#include <cmath>

using zevo::kit::ArgbColor;
namespace kit = zevo::kit;

// The lower bound wins when the bounds are crossed, and NaN also gives the lower bound.
TEST(Clamp, LowerAboveUpperGivesLower) {
  EXPECT_EQ(kit::clampd(5, 0, 1), 1);
  EXPECT_EQ(kit::clampd(-5, 0, 1), 0);
  EXPECT_EQ(kit::clampd(0.5, 2, 1), 2);
  EXPECT_EQ(kit::clampd(NAN, 0, 1), 0);
  EXPECT_EQ(kit::clampi(7, 10, 3), 10);
}

// Three digits are doubled, six get alpha FF, and eight carry alpha first; the # is optional, but
// a trailing space is refused.
TEST(ArgbColor, ParseAcceptsOnlyHexForms) {
  struct Case {
    const char* text;
    std::optional<uint32_t> want;
  } cases[] = {
      {"#8B6CFF", 0xFF8B6CFFu}, {"8b6cff", 0xFF8B6CFFu}, {"#80FFFFFF", 0x80FFFFFFu},
      {"#abc", 0xFFAABBCCu},    {"", std::nullopt},      {"#12345", std::nullopt},
      {"#GGGGGG", std::nullopt}, {"#8B6CFF ", std::nullopt}, {"red", std::nullopt},
  };
  for (auto& c : cases) {
    // The ASSERT stops the test on a mismatch, so *c.want is read only when it holds a value.
    auto got = ArgbColor::parse(c.text);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(got->argb, *c.want) << c.text;
    }
  }
  // hex() leaves out the alpha when it is FF.
  EXPECT_EQ(ArgbColor(0xFF141318u).hex(), "#141318");
  EXPECT_EQ(ArgbColor(0x1FFFFFFFu).hex(), "#1FFFFFFF");
}

TEST(ArgbColor, OverAndMix) {
  // White at 12 % over the app's dark text colour.
  ArgbColor c = kit::over(ArgbColor(0xFFFFFFFFu).withOpacity(0.12), ArgbColor(0xFF141318u));
  EXPECT_EQ(c.alpha(), 255);
  // About 20 + 235 * 0.12 = 48.2; the tolerance covers storing the opacity in 8 bits.
  EXPECT_NEAR(c.red(), 0x14 + (255 - 0x14) * 0.12, 1);
  // Over a transparent colour the source is kept.
  EXPECT_EQ(kit::over(ArgbColor(0x80FF0000u), ArgbColor(0)).argb, 0x80FF0000u);
  // Half of 255 is 127.5, which must round up to 0x80; below, a weight of 2.0 acts as 1.
  EXPECT_EQ(kit::mix(ArgbColor(0xFF000000u), ArgbColor(0xFFFFFFFFu), 0.5).argb, 0xFF808080u);
  EXPECT_EQ(kit::mix(ArgbColor(0x00000000u), ArgbColor(0xFFFFFFFFu), 2.0).argb, 0xFFFFFFFFu);
}

TEST(ArgbColor, HslHsvRoundTrip) {
  for (uint32_t v : {0xFF8B6CFFu, 0xFF141318u, 0xFFFF0000u, 0xFF00FF7Fu, 0xFF808080u, 0xFFFFFFFFu}) {
    ArgbColor c(v);
    EXPECT_EQ(kit::fromHsl(kit::toHsl(c)).argb, v);
    EXPECT_EQ(kit::fromHsv(kit::toHsv(c)).argb, v);
  }
  // Channels 139, 108, 255: lightness is (255 + 108) / 510 = 0.712, and hue is 60 * (4 + 31 / 147)
  // = 252.653.
  auto hsl = kit::toHsl(ArgbColor(0xFF8B6CFFu));
  EXPECT_NEAR(hsl.h, 252.653, 0.001);
  EXPECT_NEAR(hsl.s, 1.0, 1e-9);
  EXPECT_NEAR(hsl.l, 0.712, 0.001);
  EXPECT_EQ(kit::rotateHue(ArgbColor(0xFFFF0000u), 120).argb, 0xFF00FF00u);
}

TEST(ArgbColor, WcagLuminanceAndContrast) {
  EXPECT_DOUBLE_EQ(kit::relativeLuminance(ArgbColor(0xFFFFFFFFu)), 1.0);
  EXPECT_DOUBLE_EQ(kit::relativeLuminance(ArgbColor(0xFF000000u)), 0.0);
  // (1 + 0.05) / (0 + 0.05) = 21, the largest ratio WCAG contrast can reach.
  EXPECT_NEAR(kit::contrastRatio(ArgbColor(0xFFFFFFFFu), ArgbColor(0xFF000000u)), 21.0, 1e-9);
  EXPECT_NEAR(kit::contrastRatio(ArgbColor(0xFF777777u), ArgbColor(0xFFFFFFFFu)), 4.48, 0.01);
}

TEST(ArgbColor, LstarRoundTrip) {
  for (double l : {0.0, 10.0, 49.6, 50.0, 90.0, 100.0})
    EXPECT_NEAR(kit::lstarFromY(kit::yFromLstar(l)), l, 1e-9);
  EXPECT_NEAR(kit::lstarFromArgb(0xFFFF0000u), 53.233, 0.001);
  EXPECT_EQ(kit::argbFromLstar(100), 0xFFFFFFFFu);
  EXPECT_EQ(kit::argbFromLstar(0), 0xFF000000u);
  double lab[3];
  kit::labFromArgb(0xFF8B6CFFu, lab);
  EXPECT_EQ(kit::argbFromLab(lab[0], lab[1], lab[2]), 0xFF8B6CFFu);
}
