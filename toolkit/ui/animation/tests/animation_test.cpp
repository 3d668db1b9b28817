// Curves, springs, tickers and animation controllers on virtual frame times.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "toolkit/ui/animation/animation_controller.h"

namespace zevo::kit {
namespace {

using std::chrono::milliseconds;

// Turns milliseconds into a FrameTime count by multiplying by 1000; any fraction left after that
// is cut off.
FrameTime ms(double v) { return FrameTime(std::int64_t(v * 1000)); }

TEST(Curves, KnownPointsAndEnds) {
  struct Case {
    CurvePtr curve;
    double t, expected, tol;
  } cases[] = {
      {curves::linear(), 0.3, 0.3, 1e-12},
      {curves::easeOutCubic(), 0.5, 0.875094, 1e-5},  // cubic(0.215, 0.61, 0.355, 1.0)
      {curves::easeInOutCubic(), 0.5, 0.516875, 1e-5},
      {curves::ease(), 0.25, 0.408511, 1e-5},
      {curves::elasticOut(), 0.2, 1.25, 1e-9},  // overshoots, period 0.4
      {curves::elasticOut(), 0.5, 1.0, 1e-9},
      {std::make_shared<Interval>(0.5, 1.0), 0.25, 0.0, 0},
      {std::make_shared<Interval>(0.5, 1.0), 0.75, 0.5, 1e-12},
      {std::make_shared<Interval>(0.0, 0.5, curves::easeIn()), 0.9, 1.0, 0},
  };
  // A tolerance of 0 demands the exact value, as for an Interval outside its span. The time is
  // printed to identify a failing row.
  for (const auto& c : cases) EXPECT_NEAR(c.curve->transform(c.t), c.expected, c.tol) << c.t;
  for (auto c : {curves::ease(), curves::elasticOut(), curves::fastOutSlowIn()}) {
    EXPECT_EQ(c->transform(0), 0);
    // The elastic formula itself gives about 1.001 here, so this checks the end handling in
    // transform().
    EXPECT_EQ(c->transform(1), 1);
    EXPECT_EQ(c->transform(-3), 0);
    // NaN compares false with everything and must still come out as 0.
    EXPECT_EQ(c->transform(std::nan("")), 0);
  }
}

TEST(Springs, CriticallyDampedSettlesWithoutOvershoot) {
  const auto spring = SpringDescription::withDampingRatio(1, 680, 1);
  SpringSimulation sim(spring, 0, 100, 0, {0.002, 0.01});
  double prev = 0;
  for (double t = 0; t < 1; t += 0.01) {
    const double x = sim.x(t);
    EXPECT_LE(x, 100 + 1e-9);
    // Position may never fall back, apart from rounding.
    EXPECT_GE(x, prev - 1e-9);
    prev = x;
  }
  EXPECT_NEAR(sim.x(0), 0, 1e-9);
  // At 0.1 s the spring is still about 26.6 short of 100.
  EXPECT_FALSE(sim.isDone(0.1));
  EXPECT_TRUE(sim.isDone(2));
}

TEST(Springs, UnderAndOverDampedMatchTheirStartAndVelocity) {
  // The discriminants are -624, -375 and 1200, so two springs are under-damped and one is
  // over-damped.
  for (auto spring : {SpringDescription{1, 480, 36}, SpringDescription{1, 100, 5}, SpringDescription{1, 100, 40}}) {
    SpringSimulation sim(spring, 10, 0, 50);
    EXPECT_NEAR(sim.x(0), 10, 1e-9);
    EXPECT_NEAR(sim.dx(0), 50, 1e-6);
    const double h = 1e-6;
    // Compares the analytic velocity with a numeric slope of x(), which catches an error in either
    // formula away from t = 0.
    EXPECT_NEAR(sim.dx(0.2), (sim.x(0.2 + h) - sim.x(0.2 - h)) / (2 * h), 1e-3);
    EXPECT_NEAR(sim.x(20), 0, 1e-6);
  }
  SpringSimulation bouncy({1, 100, 5}, 1, 0, 0);
  double lowest = 1;
  for (double t = 0; t < 2; t += 0.005) lowest = std::min(lowest, bouncy.x(t));
  // The first swing past 0 reaches about -0.44, half a period after release.
  EXPECT_LT(lowest, -0.1);  // under-damped overshoots
}

// Rest is judged by velocity alone: after 5 s it is about 0.04, below the tolerance of 10, and
// some 0.02 of distance remains.
TEST(Friction, FlingComesToRestAtItsFinalPosition) {
  FrictionSimulation sim(0.135, 0, 1000, {0.001, 10});
  EXPECT_NEAR(sim.dx(0), 1000, 1e-9);
  EXPECT_NEAR(sim.finalX(), 1000 / -std::log(0.135), 1e-6);
  EXPECT_TRUE(sim.isDone(5));
  EXPECT_NEAR(sim.x(5), sim.finalX(), 10);
}

TEST(Ticker, TicksPerFrameFromItsStartAndStops) {
  // Declared before the ticker, so it is destroyed after it; the ticker holds on to the scheduler.
  FrameScheduler s;
  std::vector<double> seen;
  Ticker t(s, [&](FrameTime e) { seen.push_back(std::chrono::duration<double, std::milli>(e).count()); });
  EXPECT_FALSE(s.hasScheduledFrame());
  t.start();
  EXPECT_TRUE(s.hasScheduledFrame());
  // The first frame after start() is time zero, whatever its own timestamp.
  s.beginFrame(ms(1000));
  s.beginFrame(ms(1016));
  t.setMuted(true);
  EXPECT_FALSE(s.hasScheduledFrame());
  // The muted ticker skips this frame, but its clock keeps running: the next tick reports 48, not
  // 32.
  s.beginFrame(ms(1032));
  t.setMuted(false);
  s.beginFrame(ms(1048));
  t.stop();
  EXPECT_FALSE(s.hasScheduledFrame());
  s.beginFrame(ms(1064));
  EXPECT_EQ(seen, (std::vector<double>{0, 16, 48}));
}

TEST(AnimationController, ForwardAndReverseUseTheirDurations) {
  FrameScheduler s;
  AnimationController c(s, milliseconds(200), milliseconds(100));
  std::vector<AnimationStatus> statuses;
  auto sub = c.statusChanges().listen([&] { statuses.push_back(c.status()); });
  int values = 0;
  // Each run delivers three values, one of them from the opening frame at elapsed 0, hence 6 in
  // total at the end.
  auto sub2 = c.listen([&] { ++values; });

  c.forward();
  s.beginFrame(ms(0));
  s.beginFrame(ms(100));
  EXPECT_NEAR(c.value(), 0.5, 1e-9);
  s.beginFrame(ms(200));
  EXPECT_EQ(c.value(), 1);
  EXPECT_FALSE(c.isAnimating());
  EXPECT_FALSE(s.hasScheduledFrame());

  c.reverse();
  // This frame starts the reverse clock, so the one at 350 is halfway through the 100 ms.
  s.beginFrame(ms(300));
  s.beginFrame(ms(350));
  EXPECT_NEAR(c.value(), 0.5, 1e-9);
  s.beginFrame(ms(400));
  EXPECT_EQ(c.value(), 0);
  EXPECT_EQ(statuses, (std::vector<AnimationStatus>{AnimationStatus::forward, AnimationStatus::completed,
                                                    AnimationStatus::reverse, AnimationStatus::dismissed}));
  EXPECT_EQ(values, 6);
}

TEST(AnimationController, AnimateToFollowsTheCurveAndScalesTheDuration) {
  FrameScheduler s;
  AnimationController c(s, milliseconds(400));
  c.animateTo(0.5, std::nullopt, curves::easeOutCubic());  // half the range: 200 ms
  s.beginFrame(ms(0));
  s.beginFrame(ms(100));
  // The eased half-way point is about 0.875, so the value is about 0.4375.
  EXPECT_NEAR(c.value(), 0.5 * curves::easeOutCubic()->transform(0.5), 1e-9);
  s.beginFrame(ms(200));
  EXPECT_EQ(c.value(), 0.5);
  EXPECT_FALSE(c.isAnimating());
}

TEST(AnimationController, RepeatLoopsAndReversesUntilStopped) {
  FrameScheduler s;
  AnimationController c(s, milliseconds(100));
  c.repeat(true);
  s.beginFrame(ms(0));
  s.beginFrame(ms(50));
  EXPECT_NEAR(c.value(), 0.5, 1e-9);
  // 125 ms is 1.25 periods: cycle 1 is odd, so the fraction 0.25 is mirrored to 0.75.
  s.beginFrame(ms(125));
  EXPECT_NEAR(c.value(), 0.75, 1e-9);  // on its way back
  // 2.3 periods: cycle 2 is even, so the value climbs again and stands at 0.3.
  s.beginFrame(ms(230));
  EXPECT_NEAR(c.value(), 0.3, 1e-9);
  c.stop();
  EXPECT_FALSE(s.hasScheduledFrame());
}

TEST(AnimationController, UnboundedSpringReachesItsTarget) {
  FrameScheduler s;
  auto c = AnimationController::unbounded(s, 0);
  c->animateWith(std::make_unique<SpringSimulation>(SpringDescription::withDampingRatio(1, 680, 1), 0, 300, 0,
                                                    Tolerance{0.002, 0.01}));
  double t = 0;
  // The cap of 200 frames turns a spring that never settles into a failed check instead of an
  // endless loop.
  for (int i = 0; i < 200 && c->isAnimating(); ++i, t += 16) s.beginFrame(ms(t));
  EXPECT_FALSE(c->isAnimating());
  // A finished spring is not snapped to its target, so the allowed error equals its distance
  // tolerance.
  EXPECT_NEAR(c->value(), 300, 0.002);
}

TEST(AnimationController, DestroyingMidRunLeavesNoFrameScheduled) {
  FrameScheduler s;
  {
    AnimationController c(s, milliseconds(100));
    c.forward();
    EXPECT_TRUE(s.hasScheduledFrame());
  }
  EXPECT_FALSE(s.hasScheduledFrame());
  // A further frame shows that nothing calls back into the destroyed controller.
  s.beginFrame(ms(10));
}

}  // namespace
}  // namespace zevo::kit
