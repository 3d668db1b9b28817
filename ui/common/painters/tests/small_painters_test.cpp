// The equaliser curve, the together rings and the streak flame.
#include "ui/common/painters/small_painters.h"

#include <gtest/gtest.h>

#include <limits>

#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::ui::testing::PainterSheet;
using zevo::ui::testing::pixel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const kit::Color kPrimary = kit::Color::fromARGB(0xFFB69DF8);
const kit::Color kGuide = kit::Color::fromARGB(0xFF49454F).withOpacity(0.24);

// The fixed 10 is the inset kept free at the top and bottom, the same value the level table passes
// to eqLevel. Expected points can therefore be worked out from that table's formula.
EqCurvePainter::Inputs eq(std::vector<double> values, double minimum = -12, double maximum = 12) {
  return {std::move(values), minimum, maximum, 10, kPrimary, kGuide};
}

}  // namespace

// Height 120 less two insets of 10 leaves 100 px, and a level is 10 + (1 - (gain - minimum) /
// range) × 100. For 0 dB on -12..+6 that is 1 - 12/18, a third of the way down, about 43.3. A
// range of 0.05 is too narrow to divide by and is taken as 24, while the range of 18 is kept as it
// is.
TEST(EqCurve, Levels) {
  struct Case {
    const char* name;
    double gain, minimum, maximum, level;
  } cases[] = {
      {"maximum at the top inset", 12, -12, 12, 10},
      {"minimum at the bottom inset", -12, -12, 12, 110},
      {"0 dB in the middle", 0, -12, 12, 60},
      {"0 dB a third of the way down on -12..+6", 0, -12, 6, 10 + 100.0 / 3},
      {"beyond the range: at its edge", 30, -12, 12, 10},
      {"below the range: at its edge", -40, -12, 12, 110},
      {"3..3.05 spans 24 dB", 3.05, 3, 3.05, 10 + (1 - 0.05 / 24) * 100},
      {"a gain that is not a number is 0 dB", kNaN, -12, 12, 60},
      {"a range with its minimum above its maximum gives the minimum", 0, 6, -6, 110},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(eqLevel(c.gain, c.minimum, c.maximum, 10, 120), c.level, 1e-9) << c.name;
}

TEST(EqCurve, PointsAndNothingInTooSmallABox) {
  // Each band sits in the middle of its own column: four columns of 100 px put the points at 50,
  // 150, 250 and 350. The gain of -3 lies 3/24 of 100 px below the middle, at 72.5.
  const auto pts = eqCurvePoints(eq({3, -3, 0, 12}), {400, 120});
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_NEAR(pts[0].x, 50, 1e-9);
  EXPECT_NEAR(pts[3].x, 350, 1e-9);
  EXPECT_NEAR(pts[1].y, 60 + 100 * 3 / 24.0, 1e-9);
  // On a transparent sheet any paint shows up as alpha above 0. The three cells share one origin,
  // so a single scan checks them all.
  PainterSheet sheet(40, 40, kit::kTransparent);
  sheet.cell(0, 0, {40, 24}, EqCurvePainter(eq({6})));  // H ≤ 24
  sheet.cell(0, 0, {4, 40}, EqCurvePainter(eq({6})));   // W ≤ 4
  sheet.cell(0, 0, {40, 40}, EqCurvePainter(eq({})));   // no bands
  for (int y = 0; y < 40; y += 2)
    for (int x = 0; x < 40; x += 2) ASSERT_EQ(pixel(sheet.surface(), x, y).a, 0) << x << "," << y;
}

TEST(EqCurve, Golden) {
  PainterSheet sheet(420, 400, kit::Color::fromARGB(0xFF1C1B1F));
  double y = 0;
  // The last two curves cover the edge cases: 9 and -14 lie outside -12..6 and are held at its
  // edges, and 3..3.05 is the range widened to 24 dB, which keeps tiny differences from filling
  // the whole height.
  for (const auto& in : {eq({4, 2, -1, -5, -2, 3, 6, 8, 5, 1}), eq({0, 0, 0, 0, 0}), eq({7}),
                         eq({9, -14, 2}, -12, 6), eq({3.02, 3.04, 3.0}, 3, 3.05)}) {
    sheet.cell(10, y, {400, 80}, EqCurvePainter(in));
    y += 80;
  }
  EXPECT_TRUE(sheet.matches("eq_curve"));
}

TEST(TogetherRings, Golden) {
  PainterSheet sheet(240, 200, kit::Color::fromARGB(0xFF141318));
  sheet.cell(0, 0, {240, 200}, TogetherRingsPainter(kPrimary, kit::Color::fromARGB(0xFF80DEEA)));
  EXPECT_TRUE(sheet.matches("together_rings"));
}

TEST(StreakFlame, FullColourAndOneColour) {
  PainterSheet sheet(168, 52, kit::Color::fromARGB(0xFF1C1B1F));
  const kit::Color orange = kit::Color::fromARGB(0xFFFF7A45);
  sheet.cell(4, 4, {48, 48}, StreakFlamePainter());
  sheet.cell(56, 4, {48, 48}, StreakFlamePainter(orange));
  sheet.cell(108, 4, {20, 20}, StreakFlamePainter());
  sheet.cell(132, 4, {20, 20}, StreakFlamePainter(orange));
  EXPECT_TRUE(sheet.matches("streak_flame"));
  // In one colour the lens is left open (the background shows) and the dot
  // is filled: at scale 2, grid (9, 15) lies in the lens beside the dot and
  // the dot's centre is at (12.2, 14.1).
  const auto lens = pixel(sheet.surface(), 56 + 18, 4 + 30);
  // The background's red is 0x1C, or 28, and the flame's is 255, so a value under 60 means the
  // background shows through, with some room for a blended edge.
  EXPECT_LT(lens.r, 60);
  const auto dot = pixel(sheet.surface(), 56 + 24, 4 + 28);
  // Offset (24, 28) at scale 2 is grid (12, 14), close enough to the dot's centre to be fully
  // covered, so the colour is compared exactly.
  EXPECT_EQ(dot.r, 0xFF);
  EXPECT_EQ(dot.g, 0x7A);
  // Nothing in an empty box.
  PainterSheet empty(4, 4, kit::kTransparent);
  empty.cell(0, 0, {0, 4}, StreakFlamePainter());
  EXPECT_EQ(pixel(empty.surface(), 2, 2).a, 0);
}
