// Smooth wheel glides: spring steps, stacking and reversing wheel steps, the
// pass-outwards rule, controls that keep the wheel, modifiers and hover.
#include "toolkit/ui/scrolling/smooth_wheel.h"

#include <gtest/gtest.h>

#include "toolkit/async/clock.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

using testing::FakePointer;
using testing::pump;

ViewPtr rows(int count, const std::shared_ptr<ScrollController>& c, Axis axis = Axis::vertical) {
  return listView(count, 40, [](BuildContext&, int) { return colored(Color{0, 0, 0, 1}); },
                  {.axis = axis, .controller = c});
}

class SmoothWheelTest : public ::testing::Test {
 protected:
  void show(ViewPtr v) {
    // The wrapper gets a callback and not a value, so a test can change quality halfway without
    // setting the view again.
    root.setView(smoothScrollWrapper(std::move(v), {.quality = [this] { return quality; }}));
    frame(0);
  }
  // Unlike a fixture that counts its own time, this one takes the time from the caller. Tests have
  // to pass rising values, which is why later glides start at 10000 and 20000.
  void frame(double ms) {
    root.beginFrame(FrameTime(std::int64_t(ms * 1000)));
    pump(root, {300, 400});
  }
  // Frames every 16 ms from `from` until the glide ends; returns the end time.
  double glide(double from) {
    double t = from;
    // Stops after 500 frames, or 8 s of frame time, so a glide that never settles shows up in the
    // checks that follow.
    for (int i = 0; i < 500 && activeGlideCount() > 0; ++i) frame(t += 16);
    return t;
  }
  // Drops the wrapper while the whole fixture is alive, because its quality callback reads a
  // member through this.
  void TearDown() override { root.setView(sizedBox(0, 0)); }

  VirtualClock clock;
  ClockOverride useClock{clock};
  AnimationQuality quality = AnimationQuality::smooth;
  std::shared_ptr<ScrollController> list = std::make_shared<ScrollController>();
  UiRoot root;
  // Built from root, so it has to be declared after it.
  FakePointer mouse{root, 1, PointerDeviceKind::mouse};
};

TEST_F(SmoothWheelTest, SpringStepsFromRest) {
  show(rows(1000, list));
  ASSERT_TRUE(mouse.scroll({100, 100}, {0, 100}));
  EXPECT_EQ(list->pixels(), 0);  // nothing jumps
  EXPECT_TRUE(wheelScrollActive().value());
  // The first frame comes 100 ms after the last one, yet it moves the list by just 0.59 px: the
  // idle gap is not counted as spring time. The following 16 ms steps add about 5.6, 9.0 and 10.4
  // px as the glide speeds up.
  struct Step {
    double ms, pixels;
  } steps[] = {{100, 0.5873}, {116, 6.1686}, {132, 15.1817}, {148, 25.5597}};
  for (const auto& s : steps) {
    frame(s.ms);
    EXPECT_NEAR(list->pixels(), s.pixels, 1e-3) << s.ms;
  }
  glide(148);
  // The glide finishes exactly on its target, with no remainder from the spring.
  EXPECT_EQ(list->pixels(), 100);
  EXPECT_EQ(activeGlideCount(), 0);
  EXPECT_FALSE(wheelScrollActive().value());
  EXPECT_FALSE(root.needsFrame());
}

TEST_F(SmoothWheelTest, QuickStepsStackOntoOneGlide) {
  show(rows(1000, list));
  // No frame runs between the three steps, so the position is still 0 for each of them. A target
  // of 300 shows that a step adds to the running target; adding to the position would give 100.
  for (int i = 0; i < 3; ++i) mouse.scroll({100, 100}, {0, 100});
  auto g = glideFor(list.get());
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->target(), 300);
  EXPECT_EQ(activeGlideCount(), 1);
  glide(0);
  EXPECT_EQ(list->pixels(), 300);
}

TEST_F(SmoothWheelTest, AReverseStepDampsTheVelocity) {
  show(rows(1000, list));
  // Starts away from the top so that the reverse step has room to move upwards.
  list->jumpTo(1000);
  mouse.scroll({100, 100}, {0, 300});
  frame(16);
  frame(32);
  frame(48);
  auto g = glideFor(list.get());
  ASSERT_NE(g, nullptr);
  // Read before the reverse step, which changes the velocity at once, without waiting for a frame.
  const double v = g->velocity(), pixels = list->pixels();
  ASSERT_GT(v, 0);
  mouse.scroll({100, 100}, {0, -100});
  EXPECT_NEAR(g->velocity(), v * 0.15, 1e-9);
  // The new target counts from the current position and not from the old target of 1300. Otherwise
  // it would be 1200 and the list would go on moving down after an upward step.
  EXPECT_NEAR(g->target(), pixels - 100, 1e-9);
}

TEST_F(SmoothWheelTest, AtItsEndTheWheelPassesOutwards) {
  auto inner = std::make_shared<ScrollController>();
  show(listView(50, 200, [&](BuildContext&, int i) -> ViewPtr {
    if (i == 0) return rows(10, inner);  // 400 px of rows in a 200-px box
    return colored(Color{0, 0, 0, 1});
  }, {.controller = list}));
  mouse.scroll({100, 100}, {0, 150});
  EXPECT_NE(glideFor(inner.get()), nullptr);
  EXPECT_EQ(glideFor(list.get()), nullptr);
  glide(0);
  EXPECT_EQ(inner->pixels(), 150);
  // The inner list takes the whole step although it has room for half of it. The unused 50 px are
  // dropped and not handed to the outer list, which ends at exactly 100 after its own step below.
  mouse.scroll({100, 100}, {0, 100});  // inner can still move 50
  glide(10000);
  EXPECT_EQ(inner->pixels(), 200);
  mouse.scroll({100, 100}, {0, 100});  // inner at its end: the outer list takes it
  EXPECT_NE(glideFor(list.get()), nullptr);
  glide(20000);
  EXPECT_EQ(list->pixels(), 100);

  list->jumpTo(list->maxScrollExtent());
  frame(30000);
  EXPECT_FALSE(mouse.scroll({100, 390}, {0, 100}));  // nothing can move: unclaimed
}

TEST_F(SmoothWheelTest, AControlWithItsOwnWheelHandlerKeepsIt) {
  int turns = 0;
  show(listView(100, 100, [&](BuildContext&, int i) -> ViewPtr {
    if (i != 0) return colored(Color{0, 0, 0, 1});
    // The handler claims the event through the resolver, so the callback runs once and the
    // surrounding list gets no glide. Opaque hit behaviour makes the whole row react.
    return listener({.onSignal = [&](const PointerEvent&, PointerSignalResolver& r) { r.claim([&] { ++turns; }); }},
                    colored(Color{1, 0, 0, 1}), HitBehavior::opaque);
  }, {.controller = list}));
  EXPECT_TRUE(mouse.scroll({100, 50}, {0, 100}));
  EXPECT_EQ(turns, 1);
  EXPECT_EQ(glideFor(list.get()), nullptr);
}

TEST_F(SmoothWheelTest, ShiftTurnsTheWheelSidewaysAndControlLeavesItToTheList) {
  auto sideways = std::make_shared<ScrollController>();
  // The sideways list takes the top 100 px and the vertical one the rest, so y = 50 and y = 200
  // pick the list under the pointer.
  show(column({sizedBox({}, 100, rows(100, sideways, Axis::horizontal)), expanded(rows(100, list))}));
  mouse.scroll({100, 50}, {0, 60}, kModShift);
  EXPECT_NE(glideFor(sideways.get()), nullptr);
  EXPECT_EQ(glideFor(list.get()), nullptr);
  glide(0);
  EXPECT_EQ(sideways->pixels(), 60);

  // Control: the list's own wheel handling jumps at once.
  mouse.scroll({100, 200}, {0, 60}, kModControl);
  // Checked without running a frame, which shows that the move was immediate.
  EXPECT_EQ(list->pixels(), 60);
  EXPECT_EQ(activeGlideCount(), 0);

  quality = AnimationQuality::reduced;  // not smooth: the same
  mouse.scroll({100, 200}, {0, 60});
  EXPECT_EQ(list->pixels(), 120);
}

// Stands for a position that stops short of its extents. Like the base class it returns the part
// it did not apply, so the glide can tell that the move was refused.
class RefusingController : public ScrollController {
 public:
  double setPixels(double v) override {
    if (v > limit) {
      ScrollController::setPixels(limit);
      return v - limit;
    }
    return ScrollController::setPixels(v);
  }
  double limit = 1e9;
};

TEST_F(SmoothWheelTest, ARefusedMoveStopsTheGlideWithoutSnapping) {
  auto refusing = std::make_shared<RefusingController>();
  // Has to happen before rows() is called, because the view takes the controller given to it
  // there.
  list = refusing;
  show(rows(1000, list));
  mouse.scroll({100, 100}, {0, 300});
  // Lowered after the wheel step, so the glide is already heading for 300. It has to end at 50;
  // writing the target as a last step would ask for 300 again.
  refusing->limit = 50;
  glide(0);
  EXPECT_EQ(list->pixels(), 50);
  EXPECT_EQ(activeGlideCount(), 0);
}

TEST_F(SmoothWheelTest, HoverEffectsComeBackAfterMovingOrPressing) {
  show(rows(1000, list));
  mouse.hover({100, 100});
  mouse.scroll({100, 100}, {0, 300});
  EXPECT_TRUE(wheelScrollActive().value());
  // From (100, 100) this is a move of about 2.8 px, too small to count as the user moving the
  // mouse. The next hover, about 10 px away from the start, does count.
  mouse.hover({102, 102});
  EXPECT_TRUE(wheelScrollActive().value());  // under 4 px
  mouse.hover({110, 102});
  EXPECT_FALSE(wheelScrollActive().value());
  mouse.scroll({110, 102}, {0, 100});
  EXPECT_TRUE(wheelScrollActive().value());
  mouse.down({110, 102});
  EXPECT_FALSE(wheelScrollActive().value());
  mouse.up();
}

TEST_F(SmoothWheelTest, ADragReplacesTheGlide) {
  show(rows(1000, list));
  mouse.scroll({100, 100}, {0, 300});
  frame(16);
  // Moves the position from outside the glide, which has to give up at once. The later frame
  // checks that no leftover step overwrites 10.
  list->jumpTo(10);
  EXPECT_EQ(activeGlideCount(), 0);
  EXPECT_EQ(glideFor(list.get()), nullptr);
  frame(32);
  EXPECT_EQ(list->pixels(), 10);
}

}  // namespace
}  // namespace zevo::kit
