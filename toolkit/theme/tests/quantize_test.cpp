/*
 * Tests the path from image pixels to a theme seed: quantizeWu and quantizeImage reduce pixels to
 * counted colours, scoreColors ranks those, and seedFromImage gives the result a scheme is built
 * from. Inputs are synthetic, so the expected colours and counts are known exactly.
 */
#include "toolkit/theme/quantize.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <random>

#include "toolkit/theme/scheme.h"

namespace kit = zevo::kit;

namespace {
// Builds an image as runs of solid colour, each pair giving a colour and its pixel count.
std::vector<uint32_t> bands(std::initializer_list<std::pair<uint32_t, int>> parts) {
  std::vector<uint32_t> px;
  for (auto [c, n] : parts) px.insert(px.end(), size_t(n), c);
  return px;
}
}  // namespace

TEST(Quantize, SolidBandsComeBackExactly) {
  auto px = bands({{0xFFFF0000u, 500}, {0xFF0000FFu, 300}, {0xFF00FF00u, 200}});
  auto wu = kit::quantizeWu(px, 128);
  // Compared as a set, so the order of the palette is left open.
  EXPECT_EQ(std::set<uint32_t>(wu.begin(), wu.end()),
            (std::set<uint32_t>{0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u}));
  auto counts = kit::quantizeImage(px, 128);
  EXPECT_EQ(counts, (kit::ColorCounts{{0xFFFF0000u, 500}, {0xFF0000FFu, 300}, {0xFF00FF00u, 200}}));
}

TEST(Quantize, TransparentPixelsAreIgnoredAndCountsAddUp) {
  // The fixed seed repeats the same noise on each run. Red and green differ at each of the 4096
  // positions, so the colours far exceed the limit of 128 and must be merged.
  std::mt19937 rng(7);
  std::vector<uint32_t> px;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      uint32_t r = uint32_t(x * 4), g = uint32_t(y * 4), b = uint32_t(rng() % 64);
      px.push_back(0xFF000000u | r << 16 | g << 8 | b);
    }
  px.insert(px.end(), 1000, 0x00FF00FFu);  // fully transparent magenta
  auto counts = kit::quantizeImage(px, 128);
  EXPECT_LE(counts.size(), 128u);
  EXPECT_GT(counts.size(), 16u);
  uint64_t total = 0;
  for (auto [c, n] : counts) {
    total += n;
    EXPECT_EQ(c >> 24, 0xFFu);
  }
  // 4096 is the opaque pixels alone; counting the 1000 transparent ones would give 5096.
  EXPECT_EQ(total, 64u * 64u);
}

TEST(Score, RanksColourfulPopularHuesAndFallsBack) {
  kit::ColorCounts counts{{0xFFFF0000u, 500}, {0xFF0000FFu, 300}, {0xFF00FF00u, 200}};
  auto seeds = kit::scoreColors(counts);
  ASSERT_EQ(seeds.size(), 3u);
  EXPECT_EQ(seeds[0], 0xFFFF0000u);
  // Greys and near-greys are no seeds.
  kit::ColorCounts grey{{0xFF808080u, 900}, {0xFF202020u, 100}, {0xFF7F8080u, 10}};
  // With no usable colour the result is one fallback seed, not an empty list.
  EXPECT_EQ(kit::scoreColors(grey), std::vector<uint32_t>{0xFF4285F4u});
  EXPECT_EQ(kit::scoreColors({}), std::vector<uint32_t>{0xFF4285F4u});
  // Hues closer than 15 degrees are one choice.
  kit::ColorCounts near{{0xFFFF0000u, 500}, {0xFFF80000u, 400}};
  EXPECT_EQ(kit::scoreColors(near).size(), 1u);
}

TEST(Score, SchemeFromImageUsesTheDominantHue) {
  // Near-black outnumbers the blue 3000 to 800, yet the blue must become the seed.
  auto px = bands({{0xFF1565C0u, 800}, {0xFF101010u, 3000}, {0xFFFFFFFFu, 500}});
  EXPECT_EQ(kit::seedFromImage(px), kit::ArgbColor(0xFF1565C0u));
  auto s = kit::darkSchemeFromImage(px);
  EXPECT_EQ(s, kit::darkSchemeFromSeed(kit::ArgbColor(0xFF1565C0u), kit::SchemeVariant::tonalSpot));
  EXPECT_EQ(kit::seedFromImage({}), kit::ArgbColor(0xFF4285F4u));
}
