// The sign-in header's ribbons: the wave formula, the amplitude caps and
// breathing, the phase on the virtual frame clock, and 96 and 128 px strips.
#include "ui/common/painters/login_ribbons.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>

#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using zevo::ui::testing::PainterSheet;

TEST(LoginRibbons, WavePathHas111PointsAcrossTheWidth) {
  const RibbonWave w{300, 20, 50, 1.5, 0.3, 0.2, 0.7};
  const auto points = ribbonWavePoints(w);
  ASSERT_EQ(points.size(), 111u);
  EXPECT_EQ(points.front().x, 0);
  EXPECT_NEAR(points.back().x, 300, 1e-9);
  // At u = 0 the envelope is 0.28.
  EXPECT_NEAR(points.front().y, 50 + 20 * 0.28 * (0.8 * std::sin(0.7) + 0.2 * std::sin(0.3)), 1e-9);
  // At u = 0.5 it is 1: y = baseline + amplitude · (0.8 sin(1.5π + 0.7) + 0.2 sin(2.175π + 0.3)).
  const double pi = std::numbers::pi;
  EXPECT_NEAR(points[55].y,
              50 + 20 * (0.8 * std::sin(1.5 * pi + 0.7) + 0.2 * std::sin(1.45 * 1.5 * pi + 0.3)),
              1e-9);
  EXPECT_EQ(ribbonWavePath(w).currentPoint(), points.back());
}

TEST(LoginRibbons, AmplitudeCapsAndBreathing) {
  // sin(0.55 n) = 0 at n = 0: no breathing (b = 0.94).
  auto waves = loginRibbonWaves(600, 128, 0);
  EXPECT_NEAR(waves[0].amplitude, 30 * 0.94, 1e-9);
  EXPECT_NEAR(waves[1].amplitude, 32 / 0.94, 1e-9);
  EXPECT_NEAR(waves[2].amplitude, 22 * 0.94, 1e-9);
  // At the trough of the breathing (b = 0.88) waves 1 and 3 shrink and
  // wave 2 grows to 32 / 0.88.
  const double trough = 3 * std::numbers::pi / 2 / 0.55;
  auto low = loginRibbonWaves(600, 128, trough);
  EXPECT_NEAR(low[1].amplitude, 32 / 0.88, 1e-9);
  EXPECT_LT(low[0].amplitude, waves[0].amplitude);
  EXPECT_LT(low[2].amplitude, waves[2].amplitude);
  // A 96 px strip is below the caps: 0.28 h, 0.30 h, 0.21 h.
  auto small = loginRibbonWaves(300, 96, 0);
  EXPECT_NEAR(small[0].amplitude, 0.28 * 96 * 0.94, 1e-9);
  EXPECT_NEAR(small[1].amplitude, 28.8 / 0.94, 1e-9);
  EXPECT_NEAR(small[2].amplitude, 0.21 * 96 * 0.94, 1e-9);
  EXPECT_NEAR(small[1].baseline, 0.53 * 96, 1e-9);
}

TEST(LoginRibbons, PhaseFollowsTheFrameClock) {
  kit::FrameScheduler scheduler;
  kit::AnimationClock clock(&scheduler);
  clock.configure(kit::AnimationQuality::smooth);
  RibbonPhase phase(clock);
  int repaints = 0;
  LoginRibbonsPainter painter(&phase.phase(), kit::kWhite, kit::kWhite, true);
  auto sub = painter.repaint()->listen([&] { ++repaints; });
  EXPECT_EQ(phase.phase().value(), 0.45);
  phase.start();
  using us = kit::FrameTime;
  clock.frameTick(us{1'000'000});  // the first frame counts 1/120 s
  clock.frameTick(us{1'050'000});
  clock.frameTick(us{1'100'000});
  EXPECT_NEAR(phase.phase().value(), 0.45 + 0.72 * (1.0 / 120 + 0.05 + 0.05), 1e-9);
  EXPECT_EQ(repaints, 3);
  phase.stop();
  clock.frameTick(us{1'150'000});
  EXPECT_EQ(repaints, 3);
  kit::AnimationClock off(&scheduler);
  off.configure(kit::AnimationQuality::off);
  RibbonPhase idle(off);
  idle.start();
  EXPECT_FALSE(idle.running());  // never subscribes while animations are off
}

TEST(LoginRibbons, WrapsAt200Pi) {
  kit::FrameScheduler scheduler;
  kit::AnimationClock clock(&scheduler);
  clock.configure(kit::AnimationQuality::smooth);
  RibbonPhase phase(clock);
  phase.start();
  // Drive 200π / 0.72 seconds' worth in 0.1 s frames past the wrap.
  const int frames = int(std::ceil(200 * std::numbers::pi / 0.72 / 0.1)) + 1;
  for (int i = 0; i <= frames; ++i) clock.frameTick(kit::FrameTime{1'000'000 + i * 100'000});
  EXPECT_GE(phase.phase().value(), 0);
  EXPECT_LT(phase.phase().value(), 200 * std::numbers::pi);
  EXPECT_LT(phase.phase().value(), 0.45 + 0.72 * 0.2);
}

TEST(LoginRibbons, Golden) {
  const kit::Color a = kit::Color::fromARGB(0xFF7C4DFF), b = kit::Color::fromARGB(0xFF00B8D4);
  PainterSheet sheet(480, 460, kit::Color::fromARGB(0xFF101014));
  kit::ValueNotifier<double> phase(0.45), later(7.3),
      notANumber(std::numeric_limits<double>::quiet_NaN());
  sheet.cell(0, 0, {480, 128}, LoginRibbonsPainter(&phase, a, b, true));
  sheet.cell(0, 132, {480, 128}, LoginRibbonsPainter(&later, a, b, true));
  sheet.cell(0, 264, {360, 96}, LoginRibbonsPainter(&phase, a, b, false),
             kit::Color::fromARGB(0xFFF6F2FA));
  // A phase that is not a number draws as phase 0.
  sheet.cell(0, 364, {360, 96}, LoginRibbonsPainter(&notANumber, a, b, true));
  EXPECT_TRUE(sheet.matches("login_ribbons"));
}
