// Press and hover feedback follows the app's animation quality from the
// context when its host names none (the home tiles, the mix and wave play
// buttons, the sidebar and the shared buttons).
#include <gtest/gtest.h>

#include "toolkit/ui/tests/pump.h"
#include "ui/common/controls/hover_scale.h"
#include "ui/common/motion/tests/motion_fixture.h"

namespace zevo::ui {
namespace {

using kit::AnimationQuality;
using motion_testing::MotionHarness;

double shownScale(MotionHarness& h) {
  auto* t = motion_testing::findNode<kit::RenderTransform>(h.renderRoot());
  return t->childTransform(*t->children().front()).xx;
}

TEST(HoverScaleQuality, AHostThatNamesNoQualityFollowsTheContext) {
  struct Case {
    AnimationQuality quality;
    double hovered;      // scale after hovering
    double pressedAt90;  // scale 90 ms into a press; 0: still on its way (95 ms)
  } cases[] = {
      {AnimationQuality::smooth, 1.04, 0},
      {AnimationQuality::reduced, 1, 0.9},
      {AnimationQuality::off, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.quality));
    MotionHarness h{{200, 200}};
    kit::testing::FakePointer mouse{h.root(), 1, kit::PointerDeviceKind::mouse};
    h.quality = c.quality;
    h.show(hoverScale({.pressedScale = 0.9, .hoverScale = 1.04, .hoverLift = -2},
                      kit::sizedBox(100, 100, kit::colored(kit::kWhite))));
    mouse.hover({50, 50});
    h.run(200);
    EXPECT_NEAR(shownScale(h), c.hovered, 1e-9);
    mouse.down({50, 50});
    h.frame(0);
    h.frame(90);
    if (c.pressedAt90 == 0) {
      EXPECT_GT(shownScale(h), 0.9);
    } else {
      EXPECT_NEAR(shownScale(h), c.pressedAt90, 1e-9);
    }
    mouse.up();
  }
}

// A change of the setting reaches a control that is shown: hovered in the
// smooth quality, it settles back once the quality is reduced.
TEST(HoverScaleQuality, AChangeOfTheQualityReachesAShownControl) {
  MotionHarness h{{200, 200}};
  kit::testing::FakePointer mouse{h.root(), 1, kit::PointerDeviceKind::mouse};
  h.show(hoverScale({.pressedScale = 0.9, .hoverScale = 1.04},
                    kit::sizedBox(100, 100, kit::colored(kit::kWhite))));
  h.quality = AnimationQuality::reduced;
  h.rescope();
  mouse.hover({50, 50});
  h.run(200);
  EXPECT_NEAR(shownScale(h), 1, 1e-9);
  mouse.down({50, 50});
  h.run(100);
  EXPECT_NEAR(shownScale(h), 0.9, 1e-9) << "the press still shows";
}

}  // namespace
}  // namespace zevo::ui
