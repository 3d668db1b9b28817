// The sliding column: its width and fade by reveal value, its timing by
// quality, instant changes while dragged or with the gate closed, and
// contact-sheet goldens of a column opening at the start and at the end of a
// row (ZEVO_UPDATE_GOLDENS=1 rewrites them).
#include "ui/common/motion/sliding_column.h"

#include <gtest/gtest.h>

#include "ui/common/motion/tests/motion_fixture.h"

namespace zevo::ui {
namespace {

using kit::AnimationQuality;
using motion_testing::bandedPage;
using motion_testing::MotionHarness;
using std::chrono::milliseconds;

const kit::Color kGreen = kit::Color::fromARGB(0xFF3FA66B);
const kit::Color kGround = kit::Color::fromARGB(0xFFD8D8E0);

// A row of 200 px: the column (80 px) and the rest, the column at `side`.
kit::ViewPtr shellRow(SlidingColumnOptions o, int* created = nullptr) {
  // `created`, when given, counts the states made for the column's content, which shows whether it
  // was built and whether it was kept.
  kit::ViewPtr column = slidingColumn(o, bandedPage(kGreen, {80, 120}, created));
  kit::ViewPtr rest = kit::expanded(kit::colored(kGround));
  kit::Children items =
      o.side == SlideSide::left ? kit::Children{column, rest} : kit::Children{rest, column};
  // The row's width is fixed, so whatever the column does not take goes to the expanded rest.
  return kit::sizedBox(
      200, 120,
      kit::row(std::move(items), {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
}

// The visible width of the column: the first box the row lays out at the
// column's place.
double columnWidth(MotionHarness& h, SlideSide side) {
  // `side` must match the side the row was built with. A hidden column still holds its place as a
  // box of width 0; otherwise this would return the width of the rest.
  auto* flex = motion_testing::findNode<kit::RenderFlex>(h.renderRoot());
  const auto& kids = flex->children();
  return (side == SlideSide::left ? kids.front() : kids.back())->size().width;
}

TEST(SlidingColumnFrame, WidthAndFadeByRevealValue) {
  // The options are, in order: visible, full width, side and instant.
  const SlidingColumnOptions shown{true, 300, SlideSide::left, false};
  const SlidingColumnOptions dragged{true, 300, SlideSide::left, true};
  const SlidingColumnOptions hidden{false, 300, SlideSide::right, true};
  struct Case {
    const char* name;
    SlidingColumnOptions o;
    // `v` is the raw reveal value and `curved` the same after easing. Near its ends `v` decides
    // between nothing and the full column; in between, `curved` gives both the width and the
    // opacity: 300 * 0.8 = 240 at opacity 0.8. An overshoot of 1.2 is held at 1, so the column
    // never grows past 300. Instant gives the full width only to a visible column; a hiding one
    // still follows the curve, 300 * 0.25 = 75.
    double v, curved;
    SlidingColumnFrame f;
  } cases[] = {
      {"hidden: nothing", shown, 0.001, 0.001, {false, 0, 1}},
      {"half way", shown, 0.5, 0.8, {true, 240, 0.8}},
      {"curve overshoot clamped", shown, 0.5, 1.2, {true, 300, 1}},
      {"almost there", shown, 0.9995, 0.9999, {true, 300, 1}},
      {"dragged while visible: full", dragged, 0.5, 0.8, {true, 300, 1}},
      {"instant but hiding: clipped", hidden, 0.5, 0.25, {true, 75, 0.25}},
      {"negative width", {true, -5, SlideSide::left, false}, 1, 1, {true, 0, 1}},
  };
  for (const Case& c : cases) {
    const SlidingColumnFrame f = slidingColumnFrame(c.o, c.v, c.curved);
    EXPECT_EQ(f.built, c.f.built) << c.name;
    EXPECT_DOUBLE_EQ(f.width, c.f.width) << c.name;
    EXPECT_DOUBLE_EQ(f.opacity, c.f.opacity) << c.name;
  }
}

TEST(SlidingColumn, OpensAndClosesInTheQualitysTime) {
  struct Case {
    AnimationQuality q;
    // Milliseconds to open and to close; closing is the shorter in both qualities.
    double in, out;
  } cases[] = {{AnimationQuality::smooth, 210, 180}, {AnimationQuality::reduced, 110, 95}};
  for (const Case& c : cases) {
    MotionHarness h;
    h.quality = c.q;
    // Shown hidden first, so that the next show is a change that animates and not the column's
    // first appearance.
    h.show(shellRow({false, 80}));
    EXPECT_EQ(columnWidth(h, SlideSide::left), 0);
    h.show(shellRow({true, 80}));
    h.frame(c.in / 2);
    const double mid = columnWidth(h, SlideSide::left);
    EXPECT_GT(mid, 0) << kit::toString(c.q);
    EXPECT_LT(mid, 80) << kit::toString(c.q);
    // Two milliseconds short of the end; the next frame goes two past it. For smooth the samples
    // fall at 105, 208 and 212 ms of 210, which pins the duration from both sides.
    h.frame(c.in / 2 - 2);
    EXPECT_LT(columnWidth(h, SlideSide::left), 80);
    h.frame(4);
    EXPECT_EQ(columnWidth(h, SlideSide::left), 80) << kit::toString(c.q);
    // An open column at rest must not keep asking for frames.
    EXPECT_FALSE(h.needsFrame());

    h.show(shellRow({false, 80}));
    // The same bracket for closing: 178 and 182 ms of 180 for smooth, 93 and 97 of 95 for reduced.
    h.frame(c.out - 2);
    EXPECT_GT(columnWidth(h, SlideSide::left), 0);
    h.frame(4);
    EXPECT_EQ(columnWidth(h, SlideSide::left), 0) << kit::toString(c.q);
  }
}

TEST(SlidingColumn, InstantWhileDraggedOrWithTheGateClosed) {
  // Way 0 leaves the gate open and sets the instant flag; the other three close the gate by
  // quality, muted tickers and the platform setting.
  for (int way = 0; way < 4; ++way) {
    MotionHarness h;
    if (way == 1) h.quality = AnimationQuality::off;
    if (way == 2) h.tickers = false;
    if (way == 3) h.setPlatformDisabled(true);
    h.show(shellRow({false, 80}));
    h.show(shellRow({true, 80, SlideSide::left, /*instant=*/way == 0}));
    // No frame runs after the show, so the full width has to come from that very build.
    EXPECT_EQ(columnWidth(h, SlideSide::left), 80) << way;
    EXPECT_FALSE(h.needsFrame()) << way;
  }
}

TEST(SlidingColumn, DragStartingMidOpeningShowsTheFullColumn) {
  MotionHarness h;
  h.show(shellRow({false, 80}));
  h.show(shellRow({true, 80}));
  // 50 ms into an opening of 210 ms, so the animation is still running when the drag begins.
  h.frame(50);
  ASSERT_LT(columnWidth(h, SlideSide::left), 80);
  h.show(shellRow({true, 80, SlideSide::left, true}));
  // The drag must not wait for the opening to finish: the width is full with no frame in between.
  EXPECT_EQ(columnWidth(h, SlideSide::left), 80);
}

TEST(SlidingColumn, HiddenBuildsNothingAndAClosedGateClosesAtOnce) {
  MotionHarness h;
  int created = 0;
  h.show(shellRow({false, 80}, &created));
  EXPECT_EQ(created, 0);
  h.show(shellRow({true, 80}, &created));
  // Past the 210 ms of a smooth opening. The content is created once, though the column's width
  // changed on the way.
  h.run(220);
  EXPECT_EQ(created, 1);
  h.run(100);
  // A width of 81 instead of 80 makes this a real update of the options, and the content's state
  // must survive it.
  h.show(shellRow({true, 81}, &created));
  EXPECT_EQ(created, 1) << "the resting column keeps its state";
  h.quality = AnimationQuality::off;
  // The show is enough for the column to notice the closed gate, and it closes with no frame run.
  h.show(shellRow({false, 81}, &created));
  EXPECT_EQ(columnWidth(h, SlideSide::left), 0);
}

// At the end of a row the column keeps its right edge in place: its band
// shows at the row's right edge from the first frame.
TEST(SlidingColumn, AnEndColumnIsAnchoredAtItsRightEdge) {
  MotionHarness h;
  h.show(shellRow({false, 80, SlideSide::right}));
  h.show(shellRow({true, 80, SlideSide::right}));
  h.frame(60);
  const double w = columnWidth(h, SlideSide::right);
  // Makes sure the column is caught partly open; fully closed or fully open, the offset below
  // would say nothing about the slide.
  ASSERT_GT(w, 4);
  ASSERT_LT(w, 80);
  auto* flex = motion_testing::findNode<kit::RenderFlex>(h.renderRoot());
  // The box starts at 200 - w and is w wide, so its right edge is at 200: a width of 50 would put
  // it at 150.
  EXPECT_NEAR(flex->children().back()->parentData().offset.x, 200 - w, 1e-6);
}

TEST(SlidingColumn, GoldenFramesSmoothReducedOff) {
  // The last time lies past the 210 ms smooth opening, so each sheet ends with the column at rest;
  // the reduced one, 110 ms long, is already there at 140.
  const std::vector<double> times = {0, 40, 80, 140, 220};
  for (SlideSide side : {SlideSide::left, SlideSide::right}) {
    for (AnimationQuality q :
         {AnimationQuality::smooth, AnimationQuality::reduced, AnimationQuality::off}) {
      MotionHarness h;
      h.quality = q;
      // Hidden first, so that the sheet shows the opening from its first frame.
      h.show(shellRow({false, 80, side}));
      h.show(shellRow({true, 80, side}));
      EXPECT_TRUE(motion_testing::framesMatchGolden(
          h, times,
          std::string("sliding_column_") + (side == SlideSide::left ? "left_" : "right_") +
              kit::toString(q)));
    }
  }
}

}  // namespace
}  // namespace zevo::ui
