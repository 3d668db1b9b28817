// Press and hover feedback: its timing by quality and pointer state, the
// retarget from the shown scale, the drag that cancels a press and hover
// kept off during smooth wheel scrolls.
#include "ui/common/controls/hover_scale.h"

#include <gtest/gtest.h>

#include "toolkit/ui/scrolling/smooth_wheel.h"
#include "toolkit/ui/tests/pump.h"
#include "ui/common/motion/tests/motion_fixture.h"

namespace zevo::ui {
namespace {

using kit::AnimationQuality;
using motion_testing::MotionHarness;
using std::chrono::milliseconds;

// Drives a 100 px box with a fake mouse in a MotionHarness and reads back the scale and lift it
// shows. The tests that show the box name a quality in its options, so the harness's own quality
// plays no part. Durations are checked just before and just after their expected end, such as 94
// and 96 ms around 95. A negative lift is upwards.
struct Shown {
  double scale, lift;
};
Shown shown(MotionHarness& h) {
  auto* t = motion_testing::findNode<kit::RenderTransform>(h.renderRoot());
  // The centred scale adds 50 * (1 - scale) to the translation, which is taken off again: at scale
  // 1.04 with a lift of -2 the translation is -4, and -4 - 50 * -0.04 = -2.
  const kit::Transform2D m = t->childTransform(*t->children().front());
  // Scaled about the centre of a 100 px box, then lifted.
  return {m.xx, m.y0 - 50 * (1 - m.yy)};
}

class HoverScaleTest : public ::testing::Test {
 protected:
  void show(HoverScaleOptions o) {
    h.show(hoverScale(o, kit::sizedBox(100, 100, kit::colored(kit::kWhite))));
  }
  // Declared before the mouse, which is built on this harness's root and must not outlive it.
  MotionHarness h{{200, 200}};
  kit::testing::FakePointer mouse{h.root(), 1, kit::PointerDeviceKind::mouse};
};

TEST(HoverScaleDuration, ByQualityAndPress) {
  EXPECT_EQ(hoverScaleDuration(AnimationQuality::smooth, true), milliseconds(95));
  EXPECT_EQ(hoverScaleDuration(AnimationQuality::smooth, false), milliseconds(145));
  EXPECT_EQ(hoverScaleDuration(AnimationQuality::reduced, true), milliseconds(90));
  EXPECT_EQ(hoverScaleDuration(AnimationQuality::reduced, false), milliseconds(90));
}

TEST_F(HoverScaleTest, PressTakes95MsAndAReleaseMidwayStartsFromTheShownScale) {
  show({0.9, 1, 0, true, AnimationQuality::smooth});
  mouse.down({50, 50});
  h.frame(0);
  h.frame(94);
  EXPECT_GT(shown(h).scale, 0.9);
  h.frame(2);
  EXPECT_NEAR(shown(h).scale, 0.9, 1e-9);

  h.frame(100);
  mouse.up();
  h.frame(0);
  h.frame(100);
  EXPECT_LT(shown(h).scale, 1);
  // 100 + 46 = 146 ms, one past the 145 ms release, which is slower than the press.
  h.frame(46);
  EXPECT_NEAR(shown(h).scale, 1, 1e-9);
  h.frame(16);
  EXPECT_FALSE(h.needsFrame());

  mouse.down({50, 50});
  h.frame(0);
  h.frame(30);
  const double pressedTo = shown(h).scale;
  ASSERT_LT(pressedTo, 1);
  ASSERT_GT(pressedTo, 0.9);
  mouse.up();
  h.frame(0);
  EXPECT_NEAR(shown(h).scale, pressedTo, 1e-9) << "no jump on release";
  h.frame(8);
  EXPECT_GT(shown(h).scale, pressedTo);
}

TEST_F(HoverScaleTest, ADragOfMoreThan8PxCancelsThePressOver145Ms) {
  show({0.9, 1.04, 0, true, AnimationQuality::smooth});
  mouse.hover({50, 50});
  mouse.down({50, 50});
  h.run(120);
  EXPECT_NEAR(shown(h).scale, 0.9, 1e-9);
  mouse.moveTo({55, 55});  // about 7 px: still pressed
  h.run(50);
  EXPECT_NEAR(shown(h).scale, 0.9, 1e-9);
  // 9 px from where the press began but only about 6.4 px from the last position: the 8 px limit
  // is measured from the press.
  mouse.moveTo({50, 59});
  h.frame(0);
  h.frame(143);
  EXPECT_LT(shown(h).scale, 1.04);
  h.frame(4);
  EXPECT_NEAR(shown(h).scale, 1.04, 1e-9) << "back to the hover state";
}

TEST_F(HoverScaleTest, HoverLiftsAndGrowsButNotDuringAWheelScroll) {
  show({0.9, 1.04, -2, true, AnimationQuality::smooth});
  kit::wheelScrollActive().set(true);
  mouse.hover({50, 50});
  h.run(200);
  EXPECT_NEAR(shown(h).scale, 1, 1e-9);
  // The flag is shared beyond this test and must be down again at its end. The pointer then leaves
  // the box and comes back, so that it enters with no scroll under way.
  kit::wheelScrollActive().set(false);
  mouse.hover({150, 150});
  h.frame(16);
  mouse.hover({50, 50});
  h.run(170);
  EXPECT_NEAR(shown(h).scale, 1.04, 1e-9);
  EXPECT_NEAR(shown(h).lift, -2, 1e-6);
  mouse.hover({150, 150});
  h.run(170);
  EXPECT_NEAR(shown(h).scale, 1, 1e-9);
}

TEST_F(HoverScaleTest, ReducedPressesOver90MsAndNeverHovers) {
  show({0.9, 1.04, -2, true, AnimationQuality::reduced});
  mouse.hover({50, 50});
  h.run(200);
  EXPECT_NEAR(shown(h).scale, 1, 1e-9);
  mouse.down({50, 50});
  h.frame(0);
  h.frame(89);
  EXPECT_GT(shown(h).scale, 0.9);
  h.frame(2);
  EXPECT_NEAR(shown(h).scale, 0.9, 1e-9);
}

TEST_F(HoverScaleTest, NoEffectWhenOffDisabledOrThePlatformAsks) {
  for (int way = 0; way < 3; ++way) {
    // The platform's request stays on for this harness, so it comes in the last round, after off
    // and disabled.
    if (way == 2) h.setPlatformDisabled(true);
    show({0.9, 1.04, -2, way != 1, way == 0 ? AnimationQuality::off : AnimationQuality::smooth});
    mouse.hover({50, 50});
    mouse.down({50, 50});
    h.run(200);
    EXPECT_EQ(shown(h).scale, 1) << way;
    mouse.up();
    h.run(200);
  }
}

}  // namespace
}  // namespace zevo::ui
