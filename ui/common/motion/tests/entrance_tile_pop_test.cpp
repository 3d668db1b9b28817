// Section entrances, tab tiles and icon pops: their timing tables, when
// they play or jump, and their frames under the virtual clock.
#include <gtest/gtest.h>

#include "ui/common/motion/animated_tile.h"
#include "ui/common/motion/icon_pop.h"
#include "ui/common/motion/page_switch_timing.h"
#include "ui/common/motion/page_switch_transition.h"
#include "ui/common/motion/staggered_entrance.h"
#include "ui/common/motion/tests/motion_fixture.h"

namespace zevo::ui {
namespace {

using kit::AnimationQuality;
using motion_testing::bandedPage;
using motion_testing::findNode;
using motion_testing::MotionHarness;
using motion_testing::switchTo;
using std::chrono::milliseconds;

// Checks three effects in two ways: pure timing and frame functions are called with plain numbers,
// and whole views are shown in a MotionHarness and read back from its render tree. Time moves only
// through the harness, so a reading belongs to an exact millisecond. show() starts an effect while
// it builds, and the frame(0) that often follows gives the new animation its first tick at the
// same moment. A harness also holds the clock override, so it has to exist before anything reads
// the clock.
const kit::Color kTeal = kit::Color::fromARGB(0xFF2E9C9C);

double opacityOf(MotionHarness& h) {
  return findNode<kit::RenderOpacity>(h.renderRoot())->opacity();
}
// A tree without a transform node reads as the identity, so a view that drops its transform at
// rest and one that keeps it at zero both pass as settled.
kit::Transform2D transformOf(MotionHarness& h) {
  auto* t = findNode<kit::RenderTransform>(h.renderRoot());
  return t ? t->childTransform(*t->children().front()) : kit::Transform2D{};
}

// ---- StaggeredEntrance ----

TEST(StaggeredEntrance, TimingByIndex) {
  // Index 7 gives 210 + 7 * 18 = 336 ms, of which 126 ms are the wait: 126 / 336 = 0.375. A base
  // under 210 ms is used whole, so index 2 with 100 ms gives 100 + 36 = 136 ms; with factor 2 the
  // wait doubles to 72 ms and the total is 282 ms. A base of 0 at index 0 must give a fraction of
  // 0, not 0 / 0.
  struct Case {
    StaggeredEntranceOptions o;
    double ms, delay;
  } cases[] = {
      {{0}, 210, 0},
      {{1}, 228, 18.0 / 228},
      {{7}, 336, 0.375},
      {{12}, 336, 0.375},  // as index 7
      {{-3}, 210, 0},      // as index 0
      {{2, 14, 1, milliseconds(100)}, 136, 36.0 / 136},
      {{2, 14, 2, milliseconds(260)}, 282, 72.0 / 282},
      {{0, 14, 1, milliseconds(0)}, 0, 0},
  };
  for (const Case& c : cases) {
    const StaggeredTiming t = staggeredTiming(c.o);
    const double ms = std::chrono::duration<double, std::milli>(t.duration).count();
    EXPECT_NEAR(ms, c.ms, 1e-6) << c.o.index;
    EXPECT_NEAR(t.delayFraction, c.delay, 1e-12) << c.o.index;
  }
}

TEST(StaggeredEntrance, PlaysOnlyWhenSmoothWithTheGateOpenAndNoBurst) {
  struct Case {
    const char* name;
    MotionGate gate;
    bool burst, skips;
  } cases[] = {
      {"smooth", {}, false, false},
      {"burst", {}, true, true},
      {"reduced", {AnimationQuality::reduced}, false, true},
      {"off", {AnimationQuality::off}, false, true},
      {"platform", {AnimationQuality::smooth, true, true}, false, true},
      {"muted", {AnimationQuality::smooth, false, false}, false, true},
  };
  for (const Case& c : cases) EXPECT_EQ(staggeredEntranceSkips(c.gate, c.burst), c.skips) << c.name;
}

TEST(StaggeredEntrance, FramesWaitThenSlideAndFade) {
  const StaggeredEntranceOptions seventh{7};
  for (double t : {0.0, 0.3, 0.375}) {
    const StaggeredFrame f = staggeredFrame(seventh, t);
    EXPECT_DOUBLE_EQ(f.opacity, 0.18) << t;
    EXPECT_DOUBLE_EQ(f.dy, 14) << t;
    EXPECT_DOUBLE_EQ(f.scale, 0.988) << t;
  }
  const StaggeredFrame mid = staggeredFrame(seventh, 0.6);
  EXPECT_GT(mid.opacity, 0.18);
  EXPECT_LT(mid.dy, 14);
  EXPECT_GT(mid.dy, 0);
  const StaggeredFrame end = staggeredFrame(seventh, 1);
  EXPECT_EQ(end.opacity, 1);
  EXPECT_EQ(end.dy, 0);
  EXPECT_EQ(end.scale, 1);
}

kit::ViewPtr section(int index) {
  return staggeredEntrance({index}, bandedPage(kTeal, {100, 60}));
}

TEST(StaggeredEntrance, EntersOnceInSmoothAndAtOnceOtherwise) {
  MotionHarness h;
  h.show(section(1));
  EXPECT_NEAR(opacityOf(h), 0.18, 1e-9);
  // The page is 60 px high, so its centre is 30 px down. Scaling by 0.988 about it adds 30 * 0.012
  // = 0.36 px to the slide, which makes the translation 14.36 px.
  EXPECT_NEAR(transformOf(h).y0, 14 + 30 * 0.012, 1e-9) << "14 px down, scaled about its centre";
  h.frame(0);
  h.frame(228);
  EXPECT_EQ(opacityOf(h), 1);
  EXPECT_EQ(transformOf(h).y0, 0);
  h.frame(16);
  EXPECT_FALSE(h.needsFrame());

  // Each quality gets a harness of its own, as an entrance plays only when its section first
  // appears. It is destroyed before h, so the clock overrides end in reverse order.
  for (AnimationQuality q : {AnimationQuality::reduced, AnimationQuality::off}) {
    MotionHarness r;
    r.quality = q;
    r.show(section(3));
    EXPECT_EQ(opacityOf(r), 1) << kit::toString(q);
    EXPECT_FALSE(r.needsFrame());
  }
}

TEST(StaggeredEntrance, OneFirstShownAfterItsDeadlineShowsAtOnce) {
  struct Case {
    const char* name;
    std::optional<milliseconds> untilFromNow;  // none: no deadline
    double opacity;
  };
  const Case cases[] = {{"no deadline", std::nullopt, 0.18},
                        {"before the deadline", milliseconds(500), 0.18},
                        {"after the deadline", milliseconds(-1), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MotionHarness h;
    StaggeredEntranceOptions o{.index = 1};
    // The harness above must exist first: only then does kit::clock() read virtual time, the clock
    // on which the deadline is compared.
    if (c.untilFromNow) o.playUntil = kit::clock().now() + *c.untilFromNow;
    h.show(staggeredEntrance(o, kit::sizedBox(60, 30, kit::colored(kTeal))));
    EXPECT_NEAR(opacityOf(h), c.opacity, 1e-9);
  }
}

TEST(StaggeredEntrance, LeavingSmoothMidwayCompletesIt) {
  MotionHarness h;
  h.show(section(2));
  h.frame(0);
  // Index 2 runs 246 ms with a wait of 36 ms, so 100 ms is inside the slide.
  h.frame(100);
  ASSERT_LT(opacityOf(h), 1);
  h.quality = AnimationQuality::reduced;
  // rescope() wraps the same view in the new quality and renders without moving time, so the jump
  // to rest may not take a later frame.
  h.rescope();
  EXPECT_EQ(opacityOf(h), 1);
  EXPECT_EQ(transformOf(h).y0, 0);
}

// Sections built on a page reached by a rapid switch show at once while the
// burst lasts (360 ms after that switch); after a single switch, or later,
// they play.
TEST(StaggeredEntrance, RapidSwitchesSkipEntrancesFor360Ms) {
  // A page of `sections` entrances side by side, keyed so each keeps its own.
  auto pageWith = [](const std::string& key, int index, int sections) {
    kit::Children row;
    for (int i = 0; i < sections; ++i) {
      // The keys are 0, 1, 2 in order, so a rebuild with one more section keeps the state of the
      // earlier ones and only the last is a new entrance.
      row.push_back(kit::keyed(kit::Key(std::int64_t(i)),
                               staggeredEntrance({0}, kit::sizedBox(20, 20, kit::colored(kTeal)))));
    }
    return pageSwitchTransition({key, index}, kit::row(std::move(row)));
  };
  // The opacity of the newest (last) section's entrance.
  auto newest = [](MotionHarness& h) {
    auto* flex = findNode<kit::RenderFlex>(h.renderRoot());
    return findNode<kit::RenderOpacity>(flex->children().back().get())->opacity();
  };
  MotionHarness h;
  h.show(pageWith("a", 0, 1));
  h.frame(1000);
  switchTo(h, pageWith("b", 1, 1));
  EXPECT_NEAR(newest(h), 0.18, 1e-9) << "one switch: the entrance plays";
  h.frame(200);
  // 200 ms after the switch to b is soon enough to count as rapid, and the 360 ms burst is
  // measured from here, as switchTo() itself moves no time.
  switchTo(h, pageWith("c", 2, 1));
  EXPECT_EQ(newest(h), 1) << "rapid: shown at once";
  h.frame(359);
  // The same page key with one more section is no switch, so it reads the burst without extending
  // it.
  h.show(pageWith("c", 2, 2));
  EXPECT_EQ(newest(h), 1) << "built 359 ms after the rapid switch";
  h.frame(1);
  h.show(pageWith("c", 2, 3));
  EXPECT_NEAR(newest(h), 0.18, 1e-9) << "built 360 ms after: plays";
  h.frame(100);
  // 460 ms have passed since the switch to c, so this one is not rapid.
  switchTo(h, pageWith("d", 3, 1));
  EXPECT_NEAR(newest(h), 0.18, 1e-9) << "an ordinary switch ends the burst";
}

// The program's first page is drawn before its window shows: its sections
// start at rest. Sections built after that first frame enter as usual.
TEST(StaggeredEntrance, SectionsOfTheProgramsFirstFrameStartAtRest) {
  // This flag outlives the harness, so it must be cleared before the test ends. The checks in
  // between are EXPECTs, which go on after a failure; an ASSERT could return early and leave it
  // set for the next tests.
  setFirstFramePending(true);
  MotionHarness h;
  h.show(section(2));
  EXPECT_EQ(opacityOf(h), 1);
  EXPECT_EQ(transformOf(h).y0, 0);
  EXPECT_FALSE(h.needsFrame());
  setFirstFramePending(false);

  MotionHarness later;
  later.show(section(2));
  EXPECT_NEAR(opacityOf(later), 0.18, 1e-9);
}
// ---- AnimatedTile ----

TEST(AnimatedTile, DurationAndFramesByQuality) {
  EXPECT_EQ(animatedTileDuration({}, milliseconds(135)), milliseconds(135));
  EXPECT_EQ(animatedTileDuration({AnimationQuality::reduced}, milliseconds(135)), milliseconds(75));
  EXPECT_EQ(animatedTileDuration({AnimationQuality::off}, milliseconds(135)), kit::Duration{0});
  EXPECT_EQ(animatedTileDuration({AnimationQuality::smooth, true, true}, milliseconds(135)),
            kit::Duration{0});
  EXPECT_EQ(animatedTileDuration({AnimationQuality::smooth, false, false}, milliseconds(135)),
            kit::Duration{0});

  // Index 1, 135 ms and a distance of 24 px, twice the 12 px cap; the 8 px tile further down is
  // under the cap and goes through unchanged.
  const AnimatedTileOptions wide{1, milliseconds(135), 24};
  EXPECT_DOUBLE_EQ(animatedTileFrame(wide, AnimationQuality::smooth, 1, 0).dx, 12)
      << "at most 12 px";
  EXPECT_DOUBLE_EQ(animatedTileFrame(wide, AnimationQuality::smooth, -1, 0).dx, -12);
  EXPECT_DOUBLE_EQ(animatedTileFrame({1, milliseconds(135), 8}, AnimationQuality::smooth, 1, 0).dx,
                   8);
  EXPECT_DOUBLE_EQ(animatedTileFrame(wide, AnimationQuality::smooth, 1, 0).opacity, 0.04);
  EXPECT_EQ(animatedTileFrame(wide, AnimationQuality::reduced, 1, 0).dx, 0);
  // At 0.9999 even a linear slide would have only 12 * 0.0001 = 0.0012 px left, which is snapped
  // to an exact 0.
  EXPECT_EQ(animatedTileFrame(wide, AnimationQuality::smooth, 1, 0.9999).dx, 0)
      << "below 0.01 px: no shift";
  EXPECT_EQ(animatedTileFrame(wide, AnimationQuality::smooth, 1, 1).opacity, 1);
}

TEST(AnimatedTile, AHigherIndexEntersFromTheRightAndContentKeepsItsState) {
  MotionHarness h;
  int created = 0;
  auto tile = [&](int index) {
    return animatedTile({index}, bandedPage(kTeal, {100, 60}, &created));
  };
  h.show(tile(0));
  EXPECT_EQ(findNode<kit::RenderClip>(h.renderRoot()), nullptr) << "at rest: no clip";
  h.show(tile(1));
  EXPECT_EQ(created, 2);
  EXPECT_NEAR(transformOf(h).x0, 12, 1e-9);
  EXPECT_NE(findNode<kit::RenderClip>(h.renderRoot()), nullptr);
  h.frame(0);
  h.frame(60);
  h.frame(80);
  EXPECT_EQ(findNode<kit::RenderClip>(h.renderRoot()), nullptr);
  EXPECT_EQ(opacityOf(h), 1);
  EXPECT_EQ(created, 2) << "moving and resting content are one element";
  h.show(tile(0));
  EXPECT_NEAR(transformOf(h).x0, -12, 1e-9) << "a lower index enters from the left";
}

// ---- IconPop ----

TEST(IconPop, ScaleRisesTo115AndSettles) {
  EXPECT_EQ(iconPopScale(0), 1);
  EXPECT_NEAR(iconPopScale(0.45), 1.15, 1e-9);
  // A straight rise to 1.15 at 0.45 would give about 1.067 here, so the rise must be quick at
  // first.
  EXPECT_GT(iconPopScale(0.2), 1.1);
  EXPECT_GT(iconPopScale(0.7), 1);
  EXPECT_LT(iconPopScale(0.7), 1.15);
  EXPECT_EQ(iconPopScale(1), 1);
}

TEST(IconPop, PopsOnBecomingActiveInEveryQualityButNotWhenThePlatformAsks) {
  auto pop = [](bool active) {
    return iconPop(active, kit::sizedBox(22, 22, kit::colored(kit::kWhite)),
                   kit::sizedBox(22, 22, kit::colored(kTeal)));
  };
  for (AnimationQuality q :
       {AnimationQuality::smooth, AnimationQuality::reduced, AnimationQuality::off}) {
    MotionHarness h;
    h.quality = q;
    h.show(pop(false));
    h.show(pop(true));
    h.frame(0);
    // The pop runs 300 ms: 135 ms is 0.45 of it, the peak, and 170 ms more make 305 ms, just past
    // the end.
    h.frame(135);
    EXPECT_NEAR(transformOf(h).xx, 1.15, 1e-6) << kit::toString(q);
    h.frame(170);
    EXPECT_EQ(transformOf(h).xx, 1) << kit::toString(q);
    EXPECT_FALSE(h.needsFrame());
    h.show(pop(true));
    h.frame(100);
    EXPECT_EQ(transformOf(h).xx, 1) << "already active: no pop";
  }
  MotionHarness h;
  h.show(pop(true));
  h.frame(100);
  EXPECT_EQ(transformOf(h).xx, 1) << "active when first shown: no pop";
  h.show(pop(false));
  h.setPlatformDisabled(true);
  h.frame(16);
  h.show(pop(true));
  h.frame(100);
  EXPECT_EQ(transformOf(h).xx, 1) << "the platform asks for stillness";

  MotionHarness mid;
  mid.show(pop(false));
  mid.show(pop(true));
  mid.frame(0);
  mid.frame(100);
  ASSERT_GT(transformOf(mid).xx, 1);
  mid.show(pop(false));
  EXPECT_EQ(transformOf(mid).xx, 1) << "deactivated mid-pop: back at once";
}

}  // namespace
}  // namespace zevo::ui
