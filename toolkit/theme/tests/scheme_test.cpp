#include "toolkit/theme/scheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "toolkit/theme/temperature.h"

namespace kit = zevo::kit;
using kit::ArgbColor;
using kit::SchemeVariant;

namespace {

double tone(ArgbColor c) {
  return kit::lstarFromArgb(c.argb);
}
double hueDistance(double a, double b) {
  return std::fabs(kit::sanitizeDegrees(a - b + 180) - 180);
}

const uint32_t kSeeds[] = {0xFF8B6CFFu, 0xFF6750A4u, 0xFFE53935u, 0xFF00BFA5u, 0xFFFFC107u,
                           0xFF2962FFu, 0xFF1DB954u, 0xFF141318u, 0xFFFFFFFFu};
const SchemeVariant kVariants[] = {SchemeVariant::tonalSpot, SchemeVariant::vibrant,
                                   SchemeVariant::fidelity};

}  // namespace

TEST(TonalPalette, TonesKeepHueAndTone) {
  kit::TonalPalette p(282.788, 87.23);
  EXPECT_EQ(p.tone(100), 0xFFFFFFFFu);
  EXPECT_EQ(p.tone(0), 0xFF000000u);
  for (double t : {10.0, 30.0, 50.0, 70.0, 90.0}) {
    auto h = kit::Hct::fromArgb(p.tone(t));
    EXPECT_NEAR(h.tone(), t, 0.5);
    EXPECT_LT(hueDistance(h.hue(), 282.788), 3.0);
  }
}

// Every generated scheme keeps the contrasts its roles promise, whatever the seed.
TEST(DarkScheme, RolesKeepTheirContrast) {
  for (uint32_t seed : kSeeds)
    for (auto variant : kVariants) {
      auto s = kit::darkSchemeFromSeed(ArgbColor(seed), variant);
      SCOPED_TRACE(testing::Message() << std::hex << seed << " variant " << int(variant));
      // 8-bit rounding can lose a little of the ratio solved on tones.
      EXPECT_GE(kit::contrastRatio(s.onPrimary, s.primary), 6.8);
      EXPECT_GE(kit::contrastRatio(s.onPrimaryContainer, s.primaryContainer), 4.4);
      EXPECT_GE(kit::contrastRatio(s.onSecondaryContainer, s.secondaryContainer), 4.4);
      EXPECT_GE(kit::contrastRatio(s.onTertiaryContainer, s.tertiaryContainer), 4.4);
      EXPECT_GE(kit::contrastRatio(s.onSurface, s.surfaceBright), 6.8);
      EXPECT_GE(kit::contrastRatio(s.primary, s.surfaceBright), 4.4);
      EXPECT_GE(tone(s.primary) - tone(s.primaryContainer), 9.5);
      EXPECT_GE(tone(s.error) - tone(s.errorContainer), 9.5);
      // Dark schemes: surfaces rise in tone from lowest to highest.
      EXPECT_LT(tone(s.surfaceContainerLowest), tone(s.surfaceContainerLow));
      EXPECT_LT(tone(s.surfaceContainerLow), tone(s.surfaceContainer));
      EXPECT_LT(tone(s.surfaceContainer), tone(s.surfaceContainerHigh));
      EXPECT_LT(tone(s.surfaceContainerHigh), tone(s.surfaceContainerHighest));
      EXPECT_EQ(s.scrim, ArgbColor(0xFF000000u));
    }
}

TEST(DarkScheme, TonalSpotTones) {
  auto s = kit::darkSchemeFromSeed(ArgbColor(0xFF6750A4u), SchemeVariant::tonalSpot);
  double seedHue = kit::Hct::fromArgb(0xFF6750A4u).hue();
  struct Case {
    ArgbColor c;
    double tone, chroma;
  } cases[] = {
      {s.primary, 80, 36},
      {s.onPrimary, 20, 36},
      {s.primaryContainer, 30, 36},
      {s.onPrimaryContainer, 90, 36},
      {s.secondary, 80, 16},
      {s.surface, 6, 6},
      {s.surfaceContainerHigh, 17, 6},
      {s.outline, 60, 8},
  };
  for (auto& c : cases) {
    auto h = kit::Hct::fromArgb(c.c.argb);
    EXPECT_NEAR(h.tone(), c.tone, 0.6) << c.c.hex();
    // Light tones of this hue cannot hold the palette's chroma in sRGB.
    if (c.tone <= 80) {
      EXPECT_NEAR(h.chroma(), c.chroma, 2.5) << c.c.hex();
    } else {
      EXPECT_LE(h.chroma(), c.chroma + 2.5) << c.c.hex();
    }
    EXPECT_LT(hueDistance(h.hue(), seedHue), 6.0) << c.c.hex();
  }
  auto tertiary = kit::Hct::fromArgb(s.tertiary.argb);
  EXPECT_LT(hueDistance(tertiary.hue(), seedHue + 60), 3.0);
  // The error palette is fixed: a red of hue 25.
  EXPECT_LT(hueDistance(kit::Hct::fromArgb(s.error.argb).hue(), 25), 3.0);
}

TEST(DarkScheme, FidelityKeepsTheSeedAsContainer) {
  // A mid-tone seed: its container keeps its chroma, moved out of the
  // 50..59 band where neither black nor white text reads well.
  ArgbColor seed(0xFFE53935u);
  auto src = kit::Hct::fromArgb(seed.argb);
  auto s = kit::darkSchemeFromSeed(seed, SchemeVariant::fidelity);
  auto container = kit::Hct::fromArgb(s.primaryContainer.argb);
  double expect = (src.tone() >= 50 && src.tone() < 60) ? 60 : src.tone();
  EXPECT_NEAR(container.tone(), expect, 0.6);
  EXPECT_LT(hueDistance(container.hue(), src.hue()), 3.0);
  auto spot = kit::darkSchemeFromSeed(seed, SchemeVariant::tonalSpot);
  EXPECT_GT(container.chroma(), kit::Hct::fromArgb(spot.primaryContainer.argb).chroma() + 20);
}

TEST(DarkScheme, VibrantIsMoreColourfulThanTonalSpot) {
  ArgbColor seed(0xFF8B6CFFu);
  auto vibrant = kit::darkSchemeFromSeed(seed, SchemeVariant::vibrant);
  auto spot = kit::darkSchemeFromSeed(seed, SchemeVariant::tonalSpot);
  auto v = kit::Hct::fromArgb(vibrant.primaryContainer.argb);
  auto t = kit::Hct::fromArgb(spot.primaryContainer.argb);
  EXPECT_GT(v.chroma(), t.chroma() + 10);
  EXPECT_NEAR(kit::Hct::fromArgb(vibrant.primary.argb).tone(), 80, 0.6);
}

TEST(Temperature, ComplementAndDislike) {
  // A warm orange's complement is cold (blue side), and the reverse.
  auto orange = kit::Hct::fromArgb(0xFFFF8000u);
  auto comp = kit::complementOf(orange);
  EXPECT_LT(kit::rawTemperature(comp), kit::rawTemperature(orange));
  EXPECT_NEAR(comp.tone(), orange.tone(), 0.6);
  auto blue = kit::Hct::fromArgb(0xFF2962FFu);
  EXPECT_GT(kit::rawTemperature(kit::complementOf(blue)), kit::rawTemperature(blue));
  // Dark olive is disliked and lifted to tone 70; light olive is left alone.
  auto olive = kit::Hct::from(100, 40, 40);
  EXPECT_TRUE(kit::isDisliked(olive));
  EXPECT_NEAR(kit::fixIfDisliked(olive).tone(), 70, 0.6);
  EXPECT_FALSE(kit::isDisliked(kit::Hct::from(100, 40, 80)));
}

// Answers are kept for the last few seeds: asked again in another order,
// past what is kept, every seed and variant still gets its own scheme.
TEST(DarkScheme, KeptAnswersStayWithTheirSeedAndVariant) {
  std::vector<kit::ColorScheme> first;
  for (uint32_t seed : kSeeds)
    for (auto variant : kVariants)
      first.push_back(kit::darkSchemeFromSeed(ArgbColor(seed), variant));
  std::size_t i = first.size();
  for (auto seed = std::rbegin(kSeeds); seed != std::rend(kSeeds); ++seed)
    for (auto variant = std::rbegin(kVariants); variant != std::rend(kVariants); ++variant)
      EXPECT_EQ(kit::darkSchemeFromSeed(ArgbColor(*seed), *variant), first[--i])
          << std::hex << *seed << " variant " << int(*variant);
  EXPECT_NE(first[0], first[1]);
}
