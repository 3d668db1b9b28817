// Lazy lists, scroll views and their controllers, with synthetic input.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "toolkit/async/clock.h"
#include "toolkit/ui/scrolling/scrollable.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

using testing::FakePointer;
using testing::pump;

// Shared tally that rows write to through a raw pointer. live holds the indexes of rows whose
// state exists right now, and built counts build() calls, so rebuilding a live row raises built
// but leaves live alone.
struct Rows {
  std::set<int> live;
  int built = 0;
};

// A stateful row that records when it lives.
class Row : public StatefulView {
 public:
  Row(int i, Rows* r) : index(i), rows(r) {}
  int index;
  Rows* rows;
  // The state reaches the tally through view(), so Rows has to outlive the tree: dispose() still
  // writes to it while the tree is torn down.
  class S : public State<Row> {
   public:
    void initState() override { view().rows->live.insert(view().index); }
    void dispose() override { view().rows->live.erase(view().index); }
    ViewPtr build(BuildContext&) override {
      ++view().rows->built;
      return colored(Color{0, 0, 0, 1});
    }
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

class ScrollTest : public ::testing::Test {
 protected:
  // Sets the view and runs one frame, so layout has happened and the controller knows its extents
  // by the time a test reads them.
  void show(ViewPtr v) {
    root.setView(std::move(v));
    frame();
  }
  // now is in milliseconds and moves on 16 after each frame, so the first frame runs at 0 and the
  // second at 16. This frame time is kept apart from the VirtualClock below, which frame() does
  // not touch.
  void frame() {
    root.beginFrame(FrameTime(std::int64_t(now * 1000)));
    pump(root, {300, 400});
    now += 16;
  }
  // Runs frames until the root asks for no more. The cap of 600 frames (9.6 s of frame time) turns
  // an animation that never ends into a failed expectation instead of a hang.
  void settle() {
    for (int i = 0; i < 600 && root.needsFrame(); ++i) frame();
  }
  // The item builder captures the fixture and hands out its tally by address. It runs again
  // whenever the list needs a new row, not just during this call.
  ViewPtr rowsList(int count, double extent = 40) {
    return listView(count, extent, [this](BuildContext&, int i) { return std::make_shared<Row>(i, &rows); },
                    {.controller = controller});
  }
  VirtualClock clock;
  // Declared after clock because it refers to it; members are destroyed in reverse order, so the
  // override ends before the clock goes away.
  ClockOverride useClock{clock};
  Rows rows;
  std::shared_ptr<ScrollController> controller = std::make_shared<ScrollController>();
  double now = 0;
  UiRoot root;  // last: its teardown disposes rows that write to `rows`
};

TEST_F(ScrollTest, TenThousandRowsBuildOnlyWhatIsInView) {
  show(rowsList(10000));
  // 400 px of 40-px rows, plus a 250-px cache margin below.
  EXPECT_EQ(rows.live.size(), 17u);
  // Rows 0 to 16 reach into the first 400 + 250 = 650 px, as 650 / 40 = 16.25; that gives the 17
  // live rows.
  EXPECT_EQ(*rows.live.begin(), 0);
  EXPECT_EQ(controller->maxScrollExtent(), 10000 * 40 - 400);

  controller->jumpTo(40 * 5000);
  // The jump changes the position and requests a frame. The rows around the new position are built
  // in that frame, so live must not be checked before it.
  EXPECT_TRUE(root.needsFrame());
  frame();
  // The position is 200000, so the cached range starts at 199750, and 199750 / 40 = 4993.75 falls
  // in row 4993.
  EXPECT_EQ(*rows.live.begin(), 5000 - 7);  // cache margin above too
  // The cached range ends at 200000 + 400 + 250 = 200650, and 200650 / 40 = 5016.25 falls in row
  // 5016. Rows 4993 to 5016 make 24, the limit checked next; more would mean old rows were kept
  // alive.
  EXPECT_EQ(*rows.live.rbegin(), 5000 + 16);
  EXPECT_LE(rows.live.size(), 24u);

  // The row at the top of the view sits at the viewport's top edge.
  RenderNode* list = nullptr;
  // A std::function rather than auto, because the lambda calls itself. It walks the whole render
  // tree and keeps the last lazy list it meets.
  std::function<void(RenderNode*)> find = [&](RenderNode* n) {
    if (dynamic_cast<RenderLazyList*>(n)) list = n;
    for (auto& c : n->children()) find(c.get());
  };
  find(root.renderRoot());
  ASSERT_NE(list, nullptr);
  // Proves that the loop met row 5000; without it, the offset check would pass unnoticed if the
  // row were missing.
  bool sawTop = false;
  for (auto& c : list->children())
    if (c->parentData().index == 5000) {
      // Child offsets are relative to the viewport: 5000 * 40 minus the scroll position of 200000
      // leaves 0.
      EXPECT_EQ(c->parentData().offset, (Offset{0, 0}));
      sawTop = true;
    }
  EXPECT_TRUE(sawTop);
}

// At position 10 the cached range ends at 10 + 400 + 250 = 660, and 660 / 40 = 16.5 is still row
// 16. The same 17 rows stay, so a scroll this small must move them without calling build().
TEST_F(ScrollTest, ScrollingAFewPixelsBuildsNoNewRows) {
  show(rowsList(10000));
  const int built = rows.built;
  controller->jumpTo(10);
  frame();
  EXPECT_EQ(rows.built, built);
  EXPECT_FALSE(root.needsFrame());
}

TEST_F(ScrollTest, SetPixelsReportsOverscroll) {
  show(rowsList(20));  // 800 px of content in 400
  // setPixels() clamps to the extents and returns the part it could not apply, with its sign: 430
  // against a maximum of 400 gives 30, and -5 against 0 gives -5. A move that fits returns 0.
  EXPECT_EQ(controller->setPixels(430), 30);
  EXPECT_EQ(controller->pixels(), 400);
  EXPECT_EQ(controller->setPixels(-5), -5);
  EXPECT_EQ(controller->pixels(), 0);
  EXPECT_EQ(controller->setPixels(100), 0);
}

// Five moves of 20 px, 10 ms apart, give a drag of 100 px at 2000 px/s. The waits matter, because
// the release speed depends on the time between moves.
TEST_F(ScrollTest, TouchDragScrollsAndFlingsToRestWithinTheExtents) {
  show(rowsList(100));
  FakePointer finger(root);
  finger.down({150, 300});
  for (int i = 1; i <= 5; ++i) {
    finger.wait(10);
    finger.moveTo({150, 300.0 - 20 * i});
  }
  // All 100 px count, so the distance spent on recognising the drag is not lost.
  EXPECT_EQ(controller->pixels(), 100);
  finger.up();  // 2000 px/s upwards: content keeps moving down the list
  settle();
  EXPECT_GT(controller->pixels(), 500);
  // The maximum is 100 * 40 - 400 = 3600; the fling may reach it but not pass it.
  EXPECT_LE(controller->pixels(), controller->maxScrollExtent());
  EXPECT_FALSE(controller->isScrolling());
  EXPECT_FALSE(root.needsFrame());
}

// The same list as in the touch test, with a 200 px drag that would scroll it under a finger. Only
// the pointer kind differs.
TEST_F(ScrollTest, MouseDragDoesNotScrollByDefault) {
  show(rowsList(100));
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  mouse.down({150, 300});
  mouse.moveTo({150, 100});
  mouse.up();
  EXPECT_EQ(controller->pixels(), 0);
}

TEST_F(ScrollTest, TapOnARowStillWorksInsideTheList) {
  std::vector<int> tapped;
  show(listView(100, 40, [&](BuildContext&, int i) {
    return gestureDetector({.onTap = [&tapped, i] { tapped.push_back(i); }}, colored(Color{0, 0, 0, 1}));
  }, {.controller = controller}));
  controller->jumpTo(80);
  // Lays the rows out at the new position before the tap, so that hit testing finds row 3 under
  // the pointer and not row 1.
  frame();
  FakePointer finger(root);
  finger.tap({100, 50});  // 80 + 50 = 130 → row 3
  EXPECT_EQ(tapped, (std::vector<int>{3}));
}

// Row 0 of the vertical list holds a horizontal list, so the pointer is over two scrollables at
// once and the direction of the wheel decides which one moves.
TEST_F(ScrollTest, WheelScrollsTheInnermostScrollableThatCanMove) {
  auto inner = std::make_shared<ScrollController>();
  show(listView(50, 100, [&](BuildContext&, int i) -> ViewPtr {
    if (i != 0) return colored(Color{0, 0, 0, 1});
    return listView(20, 100, [](BuildContext&, int) { return colored(Color{1, 0, 0, 1}); },
                    {.axis = Axis::horizontal, .controller = inner});
  }, {.controller = controller}));
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  EXPECT_TRUE(mouse.scroll({50, 50}, {0, 30}));  // vertical wheel over the horizontal list
  EXPECT_EQ(controller->pixels(), 30);
  EXPECT_EQ(inner->pixels(), 0);
  // After this frame row 0 covers y from -30 to 70, which is why the next wheel event uses y = 10
  // to stay over the inner list.
  frame();
  EXPECT_TRUE(mouse.scroll({50, 10}, {0, 40}, kModShift));  // Shift: sideways
  EXPECT_EQ(inner->pixels(), 40);
  EXPECT_EQ(controller->pixels(), 30);

  // The end is 50 * 100 - 400 = 4600. The pointer at y = 390 is then over content at 4990, which
  // is the plain row 49, so no inner list is involved.
  controller->jumpTo(controller->maxScrollExtent());
  frame();
  EXPECT_FALSE(mouse.scroll({50, 390}, {0, 40}));  // at the end: nothing claims it
}

TEST_F(ScrollTest, AnimateToRunsOnFramesAndLands) {
  show(rowsList(100));
  controller->animateTo(1000, std::chrono::milliseconds(300), curves::easeOutCubic());
  // Two frames cover at most 32 of the 300 ms, so the position has to be strictly between start
  // and target. A jump or an animation that fails to start breaks one of the two checks.
  frame();
  frame();
  EXPECT_GT(controller->pixels(), 0);
  EXPECT_LT(controller->pixels(), 1000);
  settle();
  // Exact equality on purpose: the last step has to land on the target itself and not on a rounded
  // curve value.
  EXPECT_EQ(controller->pixels(), 1000);
}

TEST_F(ScrollTest, GridPlacesCellsInRowsAndColumns) {
  std::vector<Rect> cells(12);
  show(gridView(12, 3, 50, [&](BuildContext&, int) { return colored(Color{0, 0, 0, 1}); },
                {.controller = controller}));
  // Each node down to the grid has a single child, so following child() is enough here and no tree
  // search is needed.
  RenderNode* grid = root.renderRoot()->child()->child();
  while (grid && !dynamic_cast<RenderLazyList*>(grid)) grid = grid->child();
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->children().size(), 12u);
  // Three columns share 300 px, so a cell is 100 wide. Index 4 is row 4 / 3 = 1 and column 4 % 3 =
  // 1, which puts it at x = 100, y = 50.
  EXPECT_EQ(grid->children()[4]->rectIn(grid), Rect::fromLTWH(100, 50, 100, 50));
  // Twelve cells in three columns make four rows of 50 px. Those 200 px fit in 400, so there is
  // nothing to scroll and the extent is 0, not negative.
  EXPECT_EQ(controller->maxScrollExtent(), 0);
}

TEST_F(ScrollTest, ScrollViewOffsetsItsChild) {
  show(scrollView(column({sizedBox({}, 300), sizedBox({}, 300), sizedBox({}, 300)}), {.controller = controller}));
  // Three boxes of 300 px make 900, less the 400 px viewport.
  EXPECT_EQ(controller->maxScrollExtent(), 500);
  controller->jumpTo(120);
  frame();
  RenderNode* vp = root.renderRoot();
  while (vp && !dynamic_cast<RenderScrollViewport*>(vp)) vp = vp->child();
  ASSERT_NE(vp, nullptr);
  // The viewport moves its single child up by the scroll position, so the offset is the position
  // negated.
  EXPECT_EQ(vp->child()->parentData().offset, (Offset{0, -120}));
}

// Setting the notifier makes the builder return a new list with new Row views. Each of the 17
// mounted rows is then built once more, and the other 9983 must not be.
TEST_F(ScrollTest, RebuildingTheListRebuildsOnlyTheRowsInView) {
  ValueNotifier<int> generation(0);
  show(listenableBuilder(generation, [&](BuildContext&) { return rowsList(10000); }));
  const int built = rows.built;
  generation.set(1);
  frame();
  EXPECT_EQ(rows.built - built, 17);
}

TEST_F(ScrollTest, ScrollbarIsOffByDefaultAndFollowsThePosition) {
  // 100 rows of 40 px in 400: the thumb is a tenth of the track.
  auto draw = [&] {
    // Draws into a fresh offscreen image the size of the viewport. Rows are opaque black, so any
    // clear red value near the right edge comes from the thumb.
    CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 300, 400));
    CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), {300, 400});
    return img;
  };
  auto thumbAt = [](cairo_surface_t* img, int y) { return testing::pixelAt(img, 295, y).r > 60; };
  show(rowsList(100));
  EXPECT_FALSE(thumbAt(draw().get(), 10));

  show(listView(100, 40, [this](BuildContext&, int i) { return std::make_shared<Row>(i, &rows); },
                {.controller = controller, .scrollbar = true}));
  CairoSurface top = draw();
  // The thumb is about 40 px long, so at the top it covers y = 10 but neither 60 nor 390.
  EXPECT_TRUE(thumbAt(top.get(), 10));
  EXPECT_FALSE(thumbAt(top.get(), 60));
  EXPECT_FALSE(thumbAt(top.get(), 390));
  controller->jumpTo(controller->maxScrollExtent());
  // No frame() runs between the jump and this drawing, so rendering itself has to pick up the new
  // position.
  CairoSurface end = draw();
  EXPECT_FALSE(thumbAt(end.get(), 10));
  EXPECT_TRUE(thumbAt(end.get(), 390));

  // Dragging the thumb with the mouse: its travel spans the whole list.
  controller->jumpTo(0);
  frame();
  FakePointer mouse(root, 1, PointerDeviceKind::mouse);
  // y = 20 lies inside the thumb while the list is at the top, so the press grabs the thumb and
  // not the track.
  mouse.down({295, 20});
  mouse.wait(16);
  mouse.moveTo({295, 40});
  mouse.wait(16);
  // The thumb can travel 396 - 40 = 356 px, and half of that, 178 px below the press point, should
  // reach the middle of the list.
  mouse.moveTo({295, 20 + 0.5 * (396 - 40)});
  mouse.up();
  // One pointer pixel moves the content by about 3600 / 356 = 10 px, so a tolerance of 25 allows
  // an error of roughly 2.5 px in the drag.
  EXPECT_NEAR(controller->pixels(), controller->maxScrollExtent() / 2, 25);
  // The thumb moved with the position.
  EXPECT_FALSE(thumbAt(draw().get(), 10));
}

TEST(Scrollbar, ThumbGeometry) {
  struct Case {
    double pixels, min, max, viewport, track, minLength;
    ThumbGeometry expected;
  };
  // The length is the track times the visible share: 396 * 400 / (3600 + 400) = 39.6. The offset
  // is the scrolled share of the remaining travel: at 1800 of 3600 it is half of 396 - 39.6, or
  // 178.2. With 100000 to scroll the length would be about 1.6, so the minimum of 32 applies.
  const Case cases[] = {
      {0, 0, 3600, 400, 396, 32, {0, 39.6}},
      {3600, 0, 3600, 400, 396, 32, {356.4, 39.6}},
      {1800, 0, 3600, 400, 396, 32, {178.2, 39.6}},
      {0, 0, 100000, 400, 396, 32, {0, 32}},      // never thinner than the minimum
      {-50, 0, 3600, 400, 396, 32, {0, 39.6}},    // overscrolled: pinned to the end
      {0, 0, 0, 400, 396, 32, {0, 0}},            // everything in view: no thumb
  };
  for (const auto& c : cases) {
    const ThumbGeometry t = scrollbarThumb(c.pixels, c.min, c.max, c.viewport, c.track, c.minLength);
    EXPECT_NEAR(t.offset, c.expected.offset, 0.01) << c.pixels << " of " << c.max;
    EXPECT_NEAR(t.length, c.expected.length, 0.01) << c.pixels << " of " << c.max;
  }
}

// The list at 0 refuses to move further up and passes the refused distance to the overscroll
// handler. That handler opens by a part of it, and on the way back it has to close before the list
// may scroll.
TEST_F(ScrollTest, OverscrollAtTheTopGoesToThePullDown) {
  int refreshes = 0;
  auto pull = std::make_shared<PullToRefresh>(80, [&] { ++refreshes; });
  show(listView(100, 40, [this](BuildContext&, int i) { return std::make_shared<Row>(i, &rows); },
                {.controller = controller, .overscroll = pull}));
  FakePointer finger(root);
  finger.down({150, 100});
  for (int i = 1; i <= 10; ++i) {  // 200 px down at the top: refused by the list
    finger.wait(16);
    finger.moveTo({150, 100.0 + 20 * i});
  }
  EXPECT_EQ(controller->pixels(), 0);
  EXPECT_NEAR(pull->pulled(), 200 * PullToRefresh::kResistance, 1);
  // Back up by 60: the header closes by 30 before the list moves.
  finger.wait(16);
  finger.moveTo({150, 240});
  // Half of each finger pixel counts: 200 px opened the header by 100, and going back 60 takes 30
  // off.
  EXPECT_NEAR(pull->pulled(), 70, 1);
  EXPECT_EQ(controller->pixels(), 0);
  finger.wait(16);
  // Another 60 px down adds 30 again, so the header stands at about 100, above the trigger of 80,
  // when the finger lifts.
  finger.moveTo({150, 300});  // past the trigger again
  finger.wait(300);           // hold still: no fling
  finger.up();
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(pull->refreshing());
  EXPECT_EQ(pull->pulled(), 80);  // held open while the work runs
  pull->endRefresh();
  EXPECT_EQ(pull->pulled(), 0);

  // A short pull closes without a refresh; dragging back up then scrolls.
  finger.down({150, 100});
  finger.wait(16);
  finger.moveTo({150, 160});
  finger.wait(16);
  // The finger goes up 120 px. The first 60 undo the 30 px the header had opened, and the other 60
  // scroll the list.
  finger.moveTo({150, 40});
  EXPECT_EQ(pull->pulled(), 0);
  EXPECT_NEAR(controller->pixels(), 60, 1);
  finger.wait(300);
  finger.up();
  EXPECT_EQ(refreshes, 1);
  EXPECT_FALSE(pull->refreshing());
}

TEST_F(ScrollTest, HorizontalCarouselAnimatesToAnItem) {
  std::vector<double> seen;
  show(listView(30, 150, [this](BuildContext&, int i) { return std::make_shared<Row>(i, &rows); },
                {.axis = Axis::horizontal, .controller = controller}));
  EXPECT_EQ(controller->maxScrollExtent(), 30 * 150 - 300);
  auto sub = controller->listen([&] { seen.push_back(controller->pixels()); });
  controller->animateTo(150 * 12, std::chrono::milliseconds(400), curves::easeInOutCubic());
  // 400 ms at 16 ms a frame gives about 25 steps, well above the 10 required below.
  settle();
  EXPECT_EQ(controller->pixels(), 1800);
  EXPECT_GT(seen.size(), 10u);  // one step per frame, not a jump
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // At 1800 the cached range runs from 1550 to 2350, which is rows 10 to 15 at 150 px each. Row 12
  // is at the left edge, and row 0 has been disposed on the way.
  EXPECT_TRUE(rows.live.count(12));
  EXPECT_FALSE(rows.live.count(0));
  // Past the end it stops at the end.
  controller->animateTo(1e6, std::chrono::milliseconds(200));
  settle();
  EXPECT_EQ(controller->pixels(), controller->maxScrollExtent());
}

// A vertical scrollable uses dy and gets 0 under Shift, since Shift turns the wheel sideways. A
// horizontal one uses dx, or dy under Shift. Reversing flips the sign of the result, so {0, 10}
// with both flags on a horizontal axis gives -10.
TEST(WheelAxisDelta, FollowsAxisShiftAndDirection) {
  struct Case {
    Offset delta;
    Axis axis;
    bool reversed, shift;
    double expected;
  } cases[] = {
      {{0, 10}, Axis::vertical, false, false, 10},  {{0, 10}, Axis::vertical, false, true, 0},
      {{0, 10}, Axis::vertical, true, false, -10},  {{5, 10}, Axis::horizontal, false, false, 5},
      {{0, 10}, Axis::horizontal, false, false, 0}, {{0, 10}, Axis::horizontal, false, true, 10},
      {{0, 10}, Axis::horizontal, true, true, -10},
  };
  for (const auto& c : cases) EXPECT_EQ(wheelAxisDelta(c.delta, c.axis, c.reversed, c.shift), c.expected);
}

}  // namespace
}  // namespace zevo::kit
