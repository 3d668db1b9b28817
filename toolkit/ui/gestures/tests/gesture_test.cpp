// Hit testing and gestures with synthetic events under a virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

using testing::FakePointer;
using testing::pump;

// Each test builds a tree with show(), drives it through a FakePointer or direct dispatch, and
// reads what the callbacks left in log or in its own counters. Time moves when a test advances the
// virtual clock, so timeouts are exact. Member order matters: clock is built before the override
// that refers to it, and root is destroyed while that override is still in place.
class GestureTest : public ::testing::Test {
 protected:
  // Hit tests need sizes, so the tree is pumped once after it is set. The coordinates in the tests
  // rely on this 200 × 200 surface. A second call replaces the tree while the pointers of the test
  // live on.
  void show(ViewPtr v) {
    root.setView(std::move(v));
    pump(root, {200, 200});
  }
  VirtualClock clock;
  ClockOverride useClock{clock};
  UiRoot root;
  std::vector<std::string> log;
};

ViewPtr box(double w, double h) { return colored(Color{0.5, 0.5, 0.5, 1}, sizedBox(w, h)); }

TEST_F(GestureTest, HitPathIsInnermostFirstWithLocalPositions) {
  // The 40 × 40 box starts at (10, 20) and is doubled from its top left corner, so it covers x 10
  // to 90 and y 20 to 100 on the surface.
  show(align(Alignment::topLeft(),
             padding(EdgeInsets::only(10, 20, 0, 0),
                     transform(Transform2D::scaling(2, 2), box(40, 40), Alignment::topLeft()))));
  HitTestResult r;
  root.renderRoot()->hitTest(r, {40, 50});
  // A lower bound, since the test cares about the two ends of the path and not about how many
  // nodes lie between them.
  ASSERT_GE(r.path().size(), 3u);
  const HitTestEntry& inner = r.path().front();
  EXPECT_EQ(inner.target->size(), (Size{40, 40}));
  EXPECT_EQ(inner.toLocal({40, 50}), (Offset{15, 15}));  // (40-10)/2, (50-20)/2
  EXPECT_EQ(r.path().back().target.get(), root.renderRoot());

  HitTestResult miss;
  // (5, 5) lies in the padding, left of 10 and above 20. The root's child is asked here, because
  // the root itself ends the path in the case above.
  EXPECT_FALSE(root.renderRoot()->child()->hitTest(miss, {5, 5}));
}

TEST_F(GestureTest, TapFiresAndTooMuchMovementCancels) {
  // Centred in 200 × 200, the box covers 50 to 150 on both axes.
  show(center(gestureDetector({.onTap = [&] { log.push_back("tap"); },
                               .onTapCancel = [&] { log.push_back("cancel"); }},
                              box(100, 100))));
  FakePointer finger(root);
  finger.tap({100, 100});
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
  log.clear();
  finger.down({100, 100});
  // x = 130 is still inside the box, so the cancel comes from the 30 px moved and not from leaving
  // the target.
  finger.moveTo({130, 100});
  finger.up();
  EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
  log.clear();
  // A press that misses the box must give no cancel either, hence the check for an empty log.
  finger.tap({5, 5});  // outside
  EXPECT_TRUE(log.empty());
}

TEST_F(GestureTest, TapInsideVerticalDragDependsOnMovement) {
  double dragged = 0;
  // Starts at a value that no correct result has, so the zero expected for x at the end also
  // proves that the end callback ran.
  Offset velocity{-1, -1};
  show(gestureDetector(
      {.onVerticalDragStart = [&](const DragStartDetails&) { log.push_back("start"); },
       .onVerticalDragUpdate = [&](const DragUpdateDetails& d) { dragged += d.delta.y; },
       .onVerticalDragEnd = [&](const DragEndDetails& d) {
         log.push_back("end");
         velocity = d.velocity;
       }},
      center(gestureDetector({.onTap = [&] { log.push_back("tap"); },
                              .onTapCancel = [&] { log.push_back("tap-cancel"); }},
                             box(100, 100)))));
  FakePointer finger(root);
  // A small wobble stays a tap: the sweep gives it to the innermost member.
  finger.down({100, 100});
  finger.moveTo({100, 104});
  finger.up();
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
  log.clear();

  // Past the slop the drag wins and the tap is cancelled.
  finger.down({100, 100});
  // Six steps of 10 px take the pointer from y = 100 to 160 in 60 ms, which is 1 px per ms or 1000
  // px per second.
  for (int i = 1; i <= 6; ++i) {
    finger.wait(10);
    finger.moveTo({100, 100.0 + 10 * i});
  }
  finger.up();
  // The order is part of the check: the losing tap hears its cancel before the winning drag
  // reports its start.
  EXPECT_EQ(log, (std::vector<std::string>{"tap-cancel", "start", "end"}));
  // All 60 px arrive, so the movement made before the drag won is handed over too and not
  // swallowed by the slop.
  EXPECT_DOUBLE_EQ(dragged, 60);
  EXPECT_NEAR(velocity.y, 1000, 1);  // 10 px every 10 ms
  EXPECT_EQ(velocity.x, 0);
}

// The moves run at 20 px per 8 ms, or 2500 px per second. The pause of 60 ms exceeds the 40 ms gap
// after which VelocityTracker::add drops older samples, so none of that speed may reach onPanEnd.
TEST_F(GestureTest, RestingBeforeReleaseIsNoFling) {
  Offset velocity{-1, -1};
  show(gestureDetector({.onPanEnd = [&](const DragEndDetails& d) { velocity = d.velocity; }}, box(200, 200)));
  FakePointer finger(root);
  finger.down({10, 10});
  for (int i = 1; i <= 5; ++i) {
    finger.wait(8);
    finger.moveTo({10.0 + 20 * i, 10});
  }
  finger.wait(60);
  finger.up();
  EXPECT_EQ(velocity, (Offset{0, 0}));
}

TEST_F(GestureTest, VerticalMotionGoesToTheVerticalDrag) {
  Offset h, v;
  show(gestureDetector({.onHorizontalDragUpdate = [&](const DragUpdateDetails& d) { h = h + d.delta; }},
                       gestureDetector({.onVerticalDragUpdate = [&](const DragUpdateDetails& d) { v = v + d.delta; }},
                                       box(200, 200))));
  FakePointer finger(root);
  finger.down({100, 100});
  // 2 px across and 60 px down: both detectors see the same move, and the larger vertical part
  // decides the winner.
  finger.moveTo({102, 160});
  finger.up();
  EXPECT_EQ(h, (Offset{0, 0}));
  EXPECT_EQ(v, (Offset{0, 60}));  // projected on its axis
}

TEST_F(GestureTest, AScrubStripTakesDragsAboveASwipeablePanel) {
  // A panel that swipes sideways holding a seek strip that scrubs sideways:
  // on the strip the strip wins; beside it the panel does.
  double panel = 0, strip = 0;
  // The strip fills y 0 to 40 and the plain box the rest, so y = 20 is over both detectors and y =
  // 120 over the panel's alone.
  show(gestureDetector(
      {.onHorizontalDragUpdate = [&](const DragUpdateDetails& d) { panel += d.delta.x; }},
      column({gestureDetector({.onHorizontalDragUpdate = [&](const DragUpdateDetails& d) { strip += d.delta.x; }},
                              box(200, 40)),
              box(200, 160)})));
  FakePointer finger(root);
  finger.down({20, 20});
  finger.moveTo({60, 22});
  finger.moveTo({120, 22});
  finger.up();
  // From x = 20 to 120 is 100 px, counted from the press and not from the point where the strip
  // won.
  EXPECT_EQ(strip, 100);
  EXPECT_EQ(panel, 0);
  finger.down({20, 120});
  finger.moveTo({90, 120});
  finger.up();
  // 90 - 20 = 70. The strip's total stays at the 100 of the first drag, which shows that it took
  // no part in this one.
  EXPECT_EQ(panel, 70);
  EXPECT_EQ(strip, 100);
}

TEST_F(GestureTest, ALoneDragStartsAtOnceAndProjectsOnItsAxis) {
  Offset h;
  int starts = 0;
  show(gestureDetector({.onHorizontalDragStart = [&](const DragStartDetails&) { ++starts; },
                        .onHorizontalDragUpdate = [&](const DragUpdateDetails& d) { h = h + d.delta; }},
                       box(200, 200)));
  FakePointer finger(root);
  finger.down({100, 100});
  // No other recognizer competes for this pointer, so the start comes with the press, before any
  // movement.
  EXPECT_EQ(starts, 1);
  finger.moveTo({105, 160});
  finger.up();
  // The move is (5, 60), mostly vertical, yet the horizontal drag keeps it and reports its x part
  // alone.
  EXPECT_EQ(h, (Offset{5, 0}));
}

TEST_F(GestureTest, LongPressAfterItsTimeoutBeatsTap) {
  show(gestureDetector({.onTap = [&] { log.push_back("tap"); },
                        .onLongPress = [&](const TapDetails& d) {
                          log.push_back("long " + std::to_string(int(d.localPosition.x)));
                        },
                        .onLongPressEnd = [&] { log.push_back("long-end"); }},
                       box(200, 200)));
  FakePointer finger(root);
  finger.down({30, 40});
  // Stopping 1 ms short and then adding it pins the timeout to 500 ms exactly.
  clock.advance(std::chrono::milliseconds(499));
  EXPECT_TRUE(log.empty());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(log, (std::vector<std::string>{"long 30"}));
  finger.up();
  // The release ends the long press and adds no tap, since the tap had already lost at the
  // timeout.
  EXPECT_EQ(log, (std::vector<std::string>{"long 30", "long-end"}));
  log.clear();

  finger.down({30, 40});  // released early: a tap, no long press
  clock.advance(std::chrono::milliseconds(100));
  finger.up();
  // Runs to 700 ms after the press, well past the timeout, to show that the early release also
  // stopped the long press timer.
  clock.advance(std::chrono::milliseconds(600));
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
}

TEST_F(GestureTest, DoubleTapWinsAndASingleTapWaitsForTheTimeout) {
  show(gestureDetector({.onTap = [&] { log.push_back("tap"); }, .onDoubleTap = [&] { log.push_back("double"); }},
                       box(200, 200)));
  FakePointer finger(root);
  finger.tap({50, 50});
  clock.advance(std::chrono::milliseconds(100));
  // The second tap is 100 ms later and a few pixels off, and still pairs with the first. The log
  // then holds one "double" and no "tap" for either press.
  finger.tap({55, 52});
  EXPECT_EQ(log, (std::vector<std::string>{"double"}));
  log.clear();

  finger.tap({50, 50});
  // With a double tap handler present, a single tap can't be reported on release, because a second
  // one may still follow.
  EXPECT_TRUE(log.empty());
  clock.advance(std::chrono::milliseconds(300));
  EXPECT_EQ(log, (std::vector<std::string>{"tap"}));
}

TEST_F(GestureTest, SecondaryTapNeedsTheSecondaryButton) {
  show(gestureDetector({.onTap = [&] { log.push_back("primary"); },
                        .onSecondaryTap = [&] { log.push_back("secondary"); }},
                       box(200, 200)));
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  // The detector has handlers for both buttons, so the exact log shows that the primary one stays
  // silent.
  mouse.down({10, 10}, kButtonSecondary);
  mouse.up();
  EXPECT_EQ(log, (std::vector<std::string>{"secondary"}));
}

TEST_F(GestureTest, TranslucentListenersLetTheOneBehindReceive) {
  auto layer = [&](std::string name, HitBehavior b, ViewPtr child) {
    // The name is captured by value because the parameter is gone once layer() returns, while the
    // callback lives as long as the listener.
    return listener({.onDown = [this, name](const PointerEvent&) { log.push_back(name); }}, std::move(child), b);
  };
  // Later children lie in front and are asked first. A translucent layer receives the event and
  // lets the search go on, which gives "front" and then "back".
  show(stack({fill(layer("back", HitBehavior::opaque, nullptr)),
              fill(layer("front", HitBehavior::translucent, nullptr))}));
  FakePointer finger(root);
  finger.tap({10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"front", "back"}));
  log.clear();

  show(stack({fill(layer("back", HitBehavior::opaque, nullptr)), fill(layer("front", HitBehavior::opaque, nullptr))}));
  finger.tap({10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"front"}));
  log.clear();

  // The ignored layer is opaque by itself, but its whole subtree is skipped, so it neither hears
  // the tap nor blocks the layer behind.
  show(stack({fill(layer("back", HitBehavior::opaque, nullptr)),
              fill(ignorePointer(true, layer("front", HitBehavior::opaque, nullptr)))}));
  finger.tap({10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"back"}));
}

TEST_F(GestureTest, HoverEntersAndExitsRegionsAndPicksTheCursor) {
  auto region = [&](std::string name, std::string cursor) {
    return mouseRegion({.onEnter = [this, name](const PointerEvent&) { log.push_back("enter " + name); },
                        .onExit = [this, name](const PointerEvent&) { log.push_back("exit " + name); },
                        .cursor = cursor},
                       box(100, 200));
  };
  // The left region covers x 0 to 100 and the right one 100 to 200.
  show(row({region("left", "pointer"), region("right", "text")}));
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  mouse.hover({50, 50});
  EXPECT_EQ(root.pointerRouter().cursor(), "pointer");
  // A move within the same region: the exact log at the end shows that it causes no second enter.
  mouse.hover({60, 50});
  mouse.hover({150, 50});
  EXPECT_EQ(root.pointerRouter().cursor(), "text");
  // The pointer leaves the surface altogether, which must exit the hovered region and put the
  // cursor back to the default.
  root.dispatch(PointerEvent{.phase = PointerPhase::exit});
  EXPECT_EQ(log, (std::vector<std::string>{"enter left", "exit left", "enter right", "exit right"}));
  EXPECT_EQ(root.pointerRouter().cursor(), "default");
}

TEST_F(GestureTest, ARegionRemovedWhileHoveredHearsNoExit) {
  auto region = [&](std::string name) {
    return mouseRegion({.onEnter = [this, name](const PointerEvent&) { log.push_back("enter " + name); },
                        .onExit = [this, name](const PointerEvent&) { log.push_back("exit " + name); }},
                       box(100, 200));
  };
  show(align(Alignment::topLeft(), region("old")));
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  mouse.hover({50, 50});
  // The page under the pointer is replaced; the next move finds the new one.
  show(align(Alignment::topLeft(), keyed(Key("new page"), region("new"))));
  // The new key makes the region a new one instead of an update of "old". The removed region is
  // dropped silently, so "enter new" follows with no "exit old" before it.
  mouse.hover({55, 50});
  EXPECT_EQ(log, (std::vector<std::string>{"enter old", "enter new"}));
}

TEST_F(GestureTest, WheelGoesToTheFirstClaim) {
  auto wheel = [&](std::string name, ViewPtr child) {
    return listener({.onSignal =
                         [this, name](const PointerEvent&, PointerSignalResolver& r) {
                           // Both listeners try to claim. The callback of the first claim alone is
                           // run, and the innermost listener is asked first.
                           r.claim([this, name] { log.push_back(name); });
                         }},
                    std::move(child));
  };
  // The inner listener covers 20 to 70 and the outer, with its padding, 0 to 90. So (30, 30) is
  // over both and (150, 150) over neither.
  show(align(Alignment::topLeft(), wheel("outer", padding(20, wheel("inner", box(50, 50))))));
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  EXPECT_TRUE(mouse.scroll({30, 30}, {0, 40}));
  EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
  EXPECT_FALSE(mouse.scroll({150, 150}, {0, 40}));  // nothing there claims it
}

TEST_F(GestureTest, TapRegionGroupsTreatAFieldAndItsDropdownAsOne) {
  int closed = 0;
  auto region = [&](double w) { return tapRegion("search", [&](const PointerEvent&) { ++closed; }, box(w, 40)); };
  // From the top: field 0 to 40, dropdown 60 to 100, plain box 120 to 160. Start alignment puts
  // them all at x = 0, so x = 30 falls inside the 60 px dropdown.
  show(column({region(100), sizedBox({}, 20), region(60), sizedBox({}, 20), box(100, 40)},
              {.crossAxisAlignment = CrossAxisAlignment::start}));
  FakePointer finger(root);
  finger.tap({50, 20});   // the field
  finger.tap({30, 80});   // its dropdown
  EXPECT_EQ(closed, 0);
  // Both regions carry a callback that counts, so a call for each member would give 2 here.
  finger.tap({50, 140});  // elsewhere: one call for the group
  EXPECT_EQ(closed, 1);
}

TEST_F(GestureTest, GestureInProgressSurvivesARebuild) {
  int taps = 0;
  ValueNotifier<int> tick(0);
  show(listenableBuilder(tick, [&](BuildContext&) {
    return gestureDetector({.onTap = [&] { ++taps; }}, box(200, 200));
  }));
  FakePointer finger(root);
  finger.down({10, 10});
  // Rebuilds the detector between press and release. The tap can complete only if the recognizer
  // that saw the press is kept and not replaced along with its view.
  tick.set(1);
  pump(root, {200, 200});
  finger.up();
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace zevo::kit
