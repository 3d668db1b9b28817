// The weekly rhythm chart and the queue's equaliser bars.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "toolkit/ui/widgets/views.h"
#include "ui/common/painters/queue_eq_bars_painter.h"
#include "ui/common/painters/tests/frame_recorder.h"
#include "ui/common/painters/tests/painter_sheet.h"
#include "ui/common/painters/week_rhythm_painter.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::ui::testing::FrameRecorder;
using zevo::ui::testing::blank;
using zevo::ui::testing::paintAlone;
using zevo::ui::testing::PainterSheet;
using zevo::ui::testing::pixel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const kit::Color kAccent = kit::Color::fromARGB(0xFFB69DF8);
const kit::Color kSurface = kit::Color::fromARGB(0xFF141218);

struct Chart {
  kit::ValueNotifier<double> phase{0.4};
  kit::ValueNotifier<double> amplitude{1.2};
  WeekRhythmPainter painter(std::vector<double> values, int today = 3,
                            std::optional<int> selected = {}) {
    return WeekRhythmPainter(
        {std::move(values), today, selected, &phase, &amplitude, kAccent, kSurface});
  }
};

double column(int j, double w) {
  return j * w / 7 + w / 14;
}

}  // namespace

TEST(CatmullRom, PassesThroughTheValuesAndRepeatsTheEnds) {
  const std::vector<double> v{0, 0, 62, 62, 0, 0, 10};
  struct Case {
    double x, y;
  } cases[] = {{0, 0}, {2, 62}, {3, 62}, {6, 10}, {2.5, 1.125 * 62}, {-4, 0}, {9, 10}, {kNaN, 0}};
  for (const Case& c : cases) EXPECT_NEAR(sampleCatmullRom(v, c.x), c.y, 1e-9) << c.x;
  // Two empty days between busy ones dip below zero.
  EXPECT_LT(sampleCatmullRom({50, 0, 0, 50}, 1.5), 0);
  EXPECT_EQ(sampleCatmullRom({}, 1), 0);
  EXPECT_EQ(sampleCatmullRom({7}, 0.5), 7);
}

TEST(WeekRhythm, GoldenSheet) {
  Chart chart;
  PainterSheet sheet(760, 330, kSurface);
  sheet.cell(10, 10, {360, 92}, chart.painter({0, 0, 0, 0, 0, 0, 0}));
  sheet.cell(390, 10, {360, 92}, chart.painter({12, 48, 30, 95, 20, 0, 64}, 3, 5));
  sheet.cell(10, 120, {360, 92}, chart.painter({0, 0, 80, 80, 0, 0, 0}, 6, 3));
  sheet.cell(390, 120, {360, 92}, chart.painter({40, 0, 0, 40, 10, 70, 30}, 2, 2));
  sheet.cell(10, 230, {360, 30}, chart.painter({12, 48, 30, 95, 20, 0, 64}, 3, 1));
  sheet.cell(390, 230, {360, 20}, chart.painter({12, 48, 30, 95, 20, 0, 64}, 3));
  EXPECT_TRUE(sheet.matches("week_rhythm"));
}

TEST(WeekRhythm, EdgeCases) {
  Chart chart;
  // Six values: nothing.
  EXPECT_TRUE(blank(paintAlone(chart.painter({1, 2, 3, 4, 5, 6}), {360, 92}).get()));
  // Seven zeros: flat, 1.5 px above the baseline at y = 78.
  kit::CairoSurface zeros = paintAlone(chart.painter({0, 0, 0, 0, 0, 0, 0}, 9), {360, 92});
  for (int j : {0, 3, 6}) {
    EXPECT_GT(pixel(zeros.get(), int(column(j, 360)), 76).a, 200) << j;
    EXPECT_EQ(pixel(zeros.get(), int(column(j, 360)), 70).a, 0) << j;
  }
  // A 30 px box: no height for the scale, the curve stays at Y − 1.5.
  kit::CairoSurface low = paintAlone(chart.painter({5, 80, 3, 9, 1, 0, 7}, 9), {360, 30});
  EXPECT_GT(pixel(low.get(), int(column(1, 360)), 14).a, 200);
  EXPECT_EQ(pixel(low.get(), int(column(1, 360)), 8).a, 0);
  // Under 28.5 px the upper bound of the curve's lift falls below its lower
  // one: the curve keeps the lower bound instead of an undefined clamp.
  kit::CairoSurface tiny = paintAlone(chart.painter({5, 80, 3, 9, 1, 0, 7}, 9), {360, 20});
  EXPECT_GT(pixel(tiny.get(), int(column(1, 360)), 4).a, 200);
  // Values, phase and amplitude that are not numbers count as 0.
  chart.phase.set(kNaN);
  chart.amplitude.set(kNaN);
  kit::CairoSurface bad = paintAlone(chart.painter({kNaN, 0, 0, 0, 0, 0, 0}, 9), {360, 92});
  EXPECT_GT(pixel(bad.get(), int(column(0, 360)), 76).a, 200);
  // The marked day is whatever index the host passes; outside 0..6 none.
  EXPECT_TRUE(blank(paintAlone(chart.painter({1, 2, 3, 4, 5, 6, 7}, 3), {0, 92}).get()));
}

TEST(QueueEqBars, HeightsAndPlaces) {
  for (double phase : {0.0, 0.3, 0.99}) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(QueueEqBarsPainter::barHeight(j, false, phase), 5);
  }
  EXPECT_NEAR(QueueEqBarsPainter::barHeight(0, true, 0), 8.5, 1e-9);
  EXPECT_NEAR(QueueEqBarsPainter::barHeight(1, true, 0), 12.93, 0.005);
  EXPECT_NEAR(QueueEqBarsPainter::barHeight(2, true, 0), 10.01, 0.005);
  EXPECT_NEAR(QueueEqBarsPainter::barHeight(0, true, kNaN), 8.5, 1e-9);
  kit::ValueNotifier<double> phase(0.25);
  kit::CairoSurface paused = paintAlone(QueueEqBarsPainter(false, kit::kWhite, &phase), {16, 14});
  for (int x : {1, 7, 14}) {
    EXPECT_EQ(pixel(paused.get(), x, 12).a, 255) << x;
    EXPECT_EQ(pixel(paused.get(), x, 8).a, 0) << x;
  }
  EXPECT_EQ(pixel(paused.get(), 4, 12).a, 0);
}

TEST(QueueEqBars, GoldenSheet) {
  kit::ValueNotifier<double> phase(0);
  PainterSheet sheet(200, 60, kSurface);
  auto cells = [&](double y) {
    sheet.cell(10, y, {16, 14}, QueueEqBarsPainter(false, kAccent, &phase));
    for (int i = 0; i < 4; ++i) {
      phase.set(i * 0.25);
      sheet.cell(40 + 30 * i, y, {16, 14}, QueueEqBarsPainter(true, kAccent, &phase));
    }
  };
  cells(8);
  // The same four times larger, to look at.
  cairo_save(sheet.cr());
  cairo_scale(sheet.cr(), 2, 2);
  cells(14);
  cairo_restore(sheet.cr());
  EXPECT_TRUE(sheet.matches("queue_eq_bars"));
}

// The row's phase runs from the clock (one cycle in 1.1 s); the bars repaint
// from it without a rebuild and freeze when the row stops it.
TEST(QueueEqBars, AnimateFromThePhaseUnderTheVirtualClock) {
  FrameRecorder rec({16, 14});
  kit::ValueNotifier<double> phase(0);
  int builds = 0;
  rec.root.setView(kit::builder([&](kit::BuildContext&) {
    ++builds;
    return kit::customPaint(std::make_shared<QueueEqBarsPainter>(true, kAccent, &phase), {16, 14});
  }));
  rec.clock.subscribe(&phase,
                      [&] { phase.set(std::fmod(phase.value() + rec.clock.dt() / 1.1, 1.0)); });
  rec.frame();
  EXPECT_GE(rec.changedFrames(10, 40), 9);
  EXPECT_EQ(builds, 1);
  rec.clock.unsubscribe(&phase);
  EXPECT_EQ(rec.changedFrames(3, 40), 0);
}

TEST(WeekRhythm, AnimatesFromItsNotifiers) {
  FrameRecorder rec({360, 92});
  Chart chart;
  rec.root.setView(kit::customPaint(
      std::make_shared<WeekRhythmPainter>(chart.painter({3, 9, 4, 12, 2, 0, 6})), {360, 92}));
  rec.clock.subscribe(&chart, [&] {
    chart.phase.set(chart.phase.value() + rec.clock.dt());
    chart.amplitude.set(chart.amplitude.value() + (1.32 - chart.amplitude.value()) * 0.1);
  });
  rec.frame();
  EXPECT_GE(rec.changedFrames(6), 5);
  rec.clock.unsubscribe(&chart);
}
