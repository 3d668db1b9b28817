// The clock-driven phases (sign-in ribbons, queue bars, now-playing bars)
// and the background colour fade: their advance per tick, when they are on
// the clock (and in which set), that a kept phase continues, and that a
// piece that goes leaves the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "ui/common/motion/phase_drivers.h"
#include "ui/common/motion/tests/motion_fixture.h"
#include "ui/shell/ambient/color_fade_layer.h"

namespace zevo::ui {
namespace {

using kit::AnimationQuality;
using motion_testing::MotionHarness;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// 200 pi is a hundred whole turns, so wrapping a phase at this period leaves sin(k * phase)
// unchanged for k that is a multiple of 0.01.
constexpr double kTwoHundredPi = 628.3185307179587;

// A clock of the test's own, ticked by hand. In the reduced quality its
// timer interval tells whether anyone (85 ms: a fast subscriber) is on it.
class HandClock {
 public:
  // Ticks run in the smooth quality; sets() leaves it only while it reads the interval.
  HandClock() { clock.configure(AnimationQuality::smooth); }
  // `n` ticks of `dt` seconds (at most 0.1 s count per tick). The first
  // tick after the clock was idle counts as 1/120 s (see elapsed()).
  void tick(int n = 1, double dt = 0.05) {
    for (int i = 0; i < n; ++i) {
      // frameTick takes an absolute time, so `now` moves on before each call and the clock sees
      // steps of `dt`.
      now += microseconds(std::int64_t(dt * 1e6));
      clock.frameTick(now);
    }
  }
  // The subscriber sets as the reduced timer shows them: none, normal, fast.
  std::string sets() {
    // Only the reduced quality has a timer interval to tell the sets apart. Smooth is restored
    // before the first return, so a call between ticks does not leave the clock reduced.
    clock.configure(AnimationQuality::reduced);
    const auto interval = clock.timerInterval();
    clock.configure(AnimationQuality::smooth);
    if (!interval) return "none";
    return *interval == milliseconds(85) ? "fast" : "normal";
  }
  kit::AnimationClock clock;
  kit::FrameTime now{1'000'000};
};

// Seconds the clock counts over `n` ticks `dt` apart, from idle.
double elapsed(int n, double dt) {
  // Holds for n of at least 1 and dt up to 0.1, starting from an idle clock: elapsed(3, 0.085) is
  // 0.0083 + 2 * 0.085 = 0.178 s.
  return 1.0 / 120 + (n - 1) * dt;
}

TEST(PhaseMath, WrapAndAdvance) {
  // A negative phase wraps upwards (-0.25 gives 0.75), an exact multiple gives 0, and NaN or a
  // zero period gives 0 rather than spreading NaN into later phases.
  struct Case {
    double x, period, want;
  } cases[] = {{1.25, 1, 0.25}, {-0.25, 1, 0.75},     {-1, 1, 0},
               {0.5, 1, 0.5},   {std::nan(""), 1, 0}, {700, kTwoHundredPi, 700 - kTwoHundredPi},
               {3, 0, 0}};
  for (const Case& c : cases) EXPECT_NEAR(wrapPhase(c.x, c.period), c.want, 1e-9) << c.x;
  // The queue bars take 1.1 s a cycle: 0.55 s is half of one, and 0.9 + 0.22 / 1.1 = 1.1 wraps to
  // 0.1.
  EXPECT_NEAR(nextQueueEqPhase(0, 0.55), 0.5, 1e-12);
  EXPECT_NEAR(nextQueueEqPhase(0.9, 0.22), 0.1, 1e-12);
  // The now-playing bars take 0.85 s a cycle: 0.425 s is half of one, and 0.9 + 0.17 / 0.85 = 1.1
  // wraps to 0.1.
  EXPECT_NEAR(nextNowPlayingPhase(0, 0.425), 0.5, 1e-12);
  EXPECT_NEAR(nextNowPlayingPhase(0.9, 0.17), 0.1, 1e-12);
}

class PhaseViewTest : public ::testing::Test {
 protected:
  MotionHarness h;
  // Destroyed before `h`, being declared after it, so a test that shows bars in `h` takes them off
  // the clock before it ends.
  HandClock c;
  // Borrowed from the bars' own state: null until bars() has been built, and to be read only while
  // those bars are still shown.
  const kit::ValueNotifier<double>* phase = nullptr;
  kit::ViewPtr bars(bool playing) {
    return nowPlayingBars({playing, &c.clock}, [this](const kit::ValueNotifier<double>& p, bool) {
      phase = &p;
      return kit::sizedBox(10, 10);
    });
  }
};

TEST_F(PhaseViewTest, NowPlayingBarsRunOnTheFastSetOnlyWhilePlayingAndKeepTheirPhase) {
  h.show(bars(false));
  EXPECT_EQ(c.sets(), "none");
  h.show(bars(true));
  EXPECT_EQ(c.sets(), "fast");
  c.tick(3, 0.085);
  // 0.178 s over the 0.85 s cycle is a phase of about 0.21.
  const double ran = elapsed(3, 0.085) / 0.85;
  EXPECT_NEAR(phase->value(), ran, 1e-9);
  h.show(bars(false));
  EXPECT_EQ(c.sets(), "none") << "paused: off the clock";
  // These ticks reach a clock without subscribers, so they must neither move the phase nor be made
  // up for when the bars resume.
  c.tick(5);
  EXPECT_NEAR(phase->value(), ran, 1e-9) << "the phase is kept";
  h.show(bars(true));
  c.tick(2, 0.085);
  // The clock was idle during the pause, so the first tick counts as 1/120 s again: 0.0933 / 0.85
  // adds about 0.11. The sum, 0.32, stays below 1 and needs no wrap here.
  EXPECT_NEAR(phase->value(), ran + elapsed(2, 0.085) / 0.85, 1e-9) << "and continues";
  h.show(kit::sizedBox(1, 1));
  EXPECT_EQ(c.sets(), "none") << "gone: off the clock";
}

TEST_F(PhaseViewTest, AClosedGateTakesThemOffTheClock) {
  for (int way = 0; way < 2; ++way) {
    // A harness for each round, so one way of closing the gate does not carry over to the next;
    // the clock is shared by both rounds.
    MotionHarness g;
    if (way == 0) g.tickers = false;
    if (way == 1) g.setPlatformDisabled(true);
    g.show(bars(true));
    EXPECT_EQ(c.sets(), "none") << way;
    g.tickers = true;
    g.setPlatformDisabled(false);
    // Reopening the gate alone must put the bars back on the clock, without the view being shown
    // again.
    g.rescope();
    EXPECT_EQ(c.sets(), "fast") << way;
    // Empties the shared clock, or the next round's "none" would find these bars still on it.
    g.show(kit::sizedBox(1, 1));
  }
}

TEST_F(PhaseViewTest, QueueBarsRunOnTheNormalSetWhileActive) {
  h.show(queueEqBars({false, kit::kWhite, &c.clock}));
  EXPECT_EQ(c.sets(), "none");
  h.show(queueEqBars({true, kit::kWhite, &c.clock}));
  EXPECT_EQ(c.sets(), "normal");
  h.show(queueEqBars({false, kit::kWhite, &c.clock}));
  EXPECT_EQ(c.sets(), "none");
}

TEST_F(PhaseViewTest, RibbonsMoveUnlessTheQualityIsOffAndStayBelow200Pi) {
  h.quality = AnimationQuality::off;
  h.show(loginRibbonsHeader({kit::kWhite, kit::kBlack, true, 96, &c.clock}));
  EXPECT_EQ(c.sets(), "none");
  h.quality = AnimationQuality::smooth;
  h.rescope();
  // Only being on the clock is checked here, not which of the two sets the ribbons join.
  EXPECT_NE(c.sets(), "none");
  // The phase starts at 0.45 and gains 0.72 a second: after 9999.9 s it would be about 7200.4,
  // which is eleven wraps and 288.9 left over.
  c.tick(100000, 0.1);  // 10 000 s
  auto* box = motion_testing::findNode<kit::RenderCustomPaint>(h.renderRoot());
  ASSERT_NE(box, nullptr);
  // The header hands out no phase, so the test reads it from the notifier that makes the painter
  // repaint.
  const auto* source = dynamic_cast<const kit::ValueNotifier<double>*>(box->painter()->repaint());
  ASSERT_NE(source, nullptr);
  EXPECT_LT(source->value(), kTwoHundredPi);
  // The tolerance is wider than in the other tests because rounding adds up over 100 000 steps.
  EXPECT_NEAR(source->value(), wrapPhase(0.45 + 0.72 * elapsed(100000, 0.1), kTwoHundredPi), 1e-6);
  h.show(kit::sizedBox(1, 1));
  EXPECT_EQ(c.sets(), "none");
}

// ---- the background colour fade ----

const kit::Color kFrom = kit::Color::fromARGB(0xFF000000);
const kit::Color kTo = kit::Color::fromARGB(0xFFFFFFFF);
const kit::Color kThird = kit::Color::fromARGB(0xFFFF0000);

class FadeTest : public ::testing::Test {
 protected:
  void show(kit::Color target, kit::Duration d) {
    h.show(colorFadeLayer(
        target, d,
        [this](kit::Color col) {
          // The colour of the latest build. After ticking the clock a test runs h.frame(0) before
          // it reads this.
          shown = col;
          return kit::sizedBox(10, 10);
        },
        &c.clock));
  }
  MotionHarness h;
  HandClock c;
  kit::Color shown;
};

TEST_F(FadeTest, ProgressFollowsTheClockWithATenthOfASecondAtLeast) {
  // The cases come in pairs one tick apart, on either side of the end: for 1000 ms, 10 ticks make
  // 0.908 s and 11 make 1.008 s; for 200 microseconds, 2 make 0.058 s and 3 make 0.108 s against
  // the 0.1 s minimum.
  struct Case {
    kit::Duration duration;
    int ticks;
    double dt;
    bool done;
  } cases[] = {
      {milliseconds(200), 4, 0.05, false},  // 0.158 s
      {milliseconds(200), 5, 0.05, true},   // 0.208 s
      {microseconds(200), 2, 0.05, false},  // counts as 0.1 s
      {microseconds(200), 3, 0.05, true},  {milliseconds(1000), 10, 0.1, false},
      {milliseconds(1000), 11, 0.1, true},
  };
  for (const Case& k : cases) {
    HandClock hc;
    kit::Color seen;
    auto layer = [&](kit::Color target) {
      return colorFadeLayer(
          target, k.duration,
          [&](kit::Color col) {
            seen = col;
            return kit::sizedBox(10, 10);
          },
          &hc.clock);
    };
    h.show(kit::sizedBox(1, 1));
    h.show(layer(kFrom));
    // The change of target starts the fade, so the first tick below is the one that counts as
    // 1/120 s.
    h.show(layer(kTo));
    hc.tick(k.ticks, k.dt);
    h.frame(0);
    EXPECT_EQ(seen == kTo, k.done) << k.ticks << " ticks";
    EXPECT_EQ(hc.sets() == "none", k.done) << "a finished fade leaves the clock";
  }
}

TEST_F(FadeTest, ASecondColourFadesOnFromTheColourShown) {
  show(kFrom, milliseconds(200));
  show(kTo, milliseconds(200));
  // 0.108 s of 0.2 s, so the colour shown is neither end of the fade.
  c.tick(3, 0.05);
  h.frame(0);
  const kit::Color mid = shown;
  ASSERT_FALSE(mid == kFrom);
  ASSERT_FALSE(mid == kTo);
  show(kThird, milliseconds(200));
  // The new fade has to begin at the blended colour; starting from kFrom or kTo would show as a
  // flash.
  EXPECT_TRUE(shown == mid) << "no jump";
  // Enough to finish whether or not the clock counts the first of these ticks as coming from idle:
  // 0.25 s or 0.208 s, both past 0.2 s.
  c.tick(5, 0.05);
  h.frame(0);
  EXPECT_TRUE(shown == kThird);
}

TEST_F(FadeTest, ZeroDurationOrAClosedGateShowsTheColourAtOnceWithoutTheClock) {
  // Zero means no fade at all; the 0.1 s minimum applies only to durations above zero.
  show(kFrom, kit::Duration{0});
  show(kTo, kit::Duration{0});
  EXPECT_TRUE(shown == kTo);
  EXPECT_EQ(c.sets(), "none");
  h.setPlatformDisabled(true);
  // A real duration this time, so it is the closed gate alone that makes the colour jump.
  show(kThird, milliseconds(200));
  EXPECT_TRUE(shown == kThird);
  EXPECT_EQ(c.sets(), "none");
}

}  // namespace
}  // namespace zevo::ui
