// The gliding selection highlight and the segmented tabs' pill: when they
// glide, jump or vanish, their timing by quality, that they move through
// their painters' repaint source without rebuilding, and golden frames of a
// glide (ZEVO_UPDATE_GOLDENS=1 rewrites them).
#include <gtest/gtest.h>

#include <array>

#include "ui/base/ui_preferences.h"
#include "ui/common/motion/segmented_tabs.h"
#include "ui/common/motion/selection_highlight.h"
#include "ui/common/motion/tests/motion_fixture.h"
#include "ui/common/painters/selection_painters.h"

namespace zevo::ui {
namespace {

using kit::AnimationQuality;
using motion_testing::findNode;
using motion_testing::MotionHarness;

// Shows a group of four items or a row of tabs in a MotionHarness, then reads where the pill is
// straight from the custom painter in the render tree rather than from pixels; only the golden
// test compares images. A typical test shows one selection, shows another and checks positions at
// chosen moments. fresh() replaces the harness where a test needs a new one in another quality,
// and PainterQuality sets the app's preference for the same stretch.
const kit::Color kPill = kit::Color::fromARGB(0xFF5B4BC4);
const kit::Color kItem = kit::Color::fromARGB(0x40FFFFFF);

// The painters read the app's quality for their speed stretch: keep it in
// step with the harness.
struct PainterQuality {
  // The preference outlives the test, so the old value is kept and put back when the scope ends,
  // also when an ASSERT returns early.
  explicit PainterQuality(AnimationQuality q) : saved(uiPreferences().animationQuality.value()) {
    uiPreferences().animationQuality.set(q);
  }
  ~PainterQuality() { uiPreferences().animationQuality.set(saved); }
  AnimationQuality saved;
};

class HighlightTest : public ::testing::Test {
 protected:
  // Four items of 120 px width, 28 px high with 4 px between, in a column
  // of `width`.
  kit::ViewPtr group(std::optional<int> selected, double width = 120) {
    kit::Children items;
    for (int i = 0; i < 4; ++i) {
      items.push_back(kit::keyed(keys[size_t(i)], kit::sizedBox(width, 28, kit::colored(kItem))));
      if (i < 3) items.push_back(kit::sizedBox(std::nullopt, 4));
    }
    SelectionHighlightOptions o;
    // Index 7, or any from 4 up, points at a key that no view carries: a target that is set but
    // never laid out, unlike nullopt, which sets none.
    if (selected) o.target = *selected < 4 ? keys[size_t(*selected)] : stray;
    o.colour = kPill;
    return selectionHighlight(
        o,
        kit::padding(4, kit::column(std::move(items), {.mainAxisSize = kit::MainAxisSize::min})));
  }
  const SlidingHighlightPainter* painter() {
    auto* box = findNode<kit::RenderCustomPaint>(hp->renderRoot());
    return box ? dynamic_cast<const SlidingHighlightPainter*>(box->painter()) : nullptr;
  }
  std::optional<kit::Rect> pill() { return painter()->pillRect(200); }
  // With no pill the top reads as -1, which is no item's top (4, 36, 68 and 100), so a check for
  // an item's place fails instead of reading an empty optional.
  double pillTop() { return pill().value_or(kit::Rect{-1, -1, -1, -1}).top; }
  // Item i's top inside the group.
  static double itemTop(int i) { return 4 + 32 * i; }

  // A new harness (the old one goes first: each holds the clock override).
  void fresh(AnimationQuality q) {
    hp.reset();
    hp = std::make_unique<MotionHarness>(kit::Size{140, 140});
    hp->quality = q;
  }
  std::unique_ptr<MotionHarness> hp = std::make_unique<MotionHarness>(kit::Size{140, 140});
  // The keys live in the fixture, so each group() gives its items the same identity and a new
  // selection changes only the target.
  std::array<kit::GlobalKey, 4> keys;
  kit::GlobalKey stray;  // never in the tree
};

TEST(HighlightMoved, HalfAPixelInAnyEdgeOrSize) {
  const kit::Rect r = kit::Rect::fromLTWH(10, 20, 100, 30);
  // Left, top, width and height differ by 0.4 each, which puts the right edge 0.8 px away (110 to
  // 110.8). That still counts as unmoved, so the half pixel applies to position and size, each by
  // itself.
  EXPECT_FALSE(highlightMoved(r, kit::Rect::fromLTWH(10.4, 20.4, 100.4, 30.4)));
  EXPECT_TRUE(highlightMoved(r, kit::Rect::fromLTWH(10.5, 20, 100, 30)));
  EXPECT_TRUE(highlightMoved(r, kit::Rect::fromLTWH(10, 19.5, 100, 30)));
  EXPECT_TRUE(highlightMoved(r, kit::Rect::fromLTWH(10, 20, 99.4, 30)));
  EXPECT_TRUE(highlightMoved(r, kit::Rect::fromLTWH(10, 20, 100, 30.6)));
}

TEST_F(HighlightTest, FirstMeasurementJumpsThenASelectionGlidesThroughThePainterOnly) {
  hp->show(group(0));
  hp->frame(16);
  EXPECT_NEAR(pillTop(), itemTop(0), 1e-9) << "first measurement: in place at once";
  hp->frame(16);
  EXPECT_FALSE(hp->needsFrame());

  hp->show(group(2));
  // Read after the new selection is built, as that build may bring its own painter. The same
  // pointer 60 ms later shows that no rebuild replaced it in between.
  const SlidingHighlightPainter* glidingPainter = painter();
  hp->frame(30);
  const double early = pillTop();
  EXPECT_GT(early, itemTop(0));
  EXPECT_LT(early, itemTop(2));
  hp->frame(30);
  EXPECT_GT(pillTop(), early);
  EXPECT_EQ(painter(), glidingPainter) << "the glide repaints; nothing rebuilds the painter";
  hp->run(500);
  EXPECT_NEAR(pillTop(), itemTop(2), 1e-9);
  EXPECT_NEAR(pill()->height(), 28, 1e-9);
  hp->frame(16);
  EXPECT_FALSE(hp->needsFrame());
}

TEST_F(HighlightTest, ReducedGlidesOver110MsAndOffJumps) {
  {
    PainterQuality pq(AnimationQuality::reduced);
    hp->quality = AnimationQuality::reduced;
    hp->show(group(0));
    hp->frame(16);
    hp->show(group(3));
    hp->frame(0);
    hp->frame(100);
    EXPECT_LT(pillTop(), itemTop(3));
    hp->frame(20);
    EXPECT_NEAR(pillTop(), itemTop(3), 1e-9);
  }
  fresh(AnimationQuality::off);
  hp->show(group(0));
  hp->frame(16);
  hp->show(group(3));
  hp->frame(0);
  EXPECT_NEAR(pillTop(), itemTop(3), 1e-9);
  hp->frame(16);
  EXPECT_FALSE(hp->needsFrame());
}

TEST_F(HighlightTest, AnItemNotLaidOutMakesThePillDisappear) {
  hp->show(group(1));
  hp->frame(16);
  ASSERT_TRUE(pill());
  hp->show(group(7));
  hp->frame(16);
  EXPECT_FALSE(pill());
  hp->show(group(std::nullopt));
  hp->frame(16);
  EXPECT_FALSE(pill());
  // A glide from item 1, the last one shown, would still be between 36 and 68 px after 16 ms; the
  // exact 68 shows that the old position was forgotten.
  hp->show(group(2));
  hp->frame(16);
  EXPECT_NEAR(pillTop(), itemTop(2), 1e-9) << "back after having none: in place at once";
}

TEST_F(HighlightTest, AResizeMovesThePillAtOnce) {
  hp->show(group(1));
  hp->frame(16);
  hp->show(group(1, 90));
  hp->frame(16);
  hp->frame(16);
  EXPECT_NEAR(pill()->width(), 90, 1e-9);
  EXPECT_FALSE(hp->needsFrame()) << "a size change never glides";
}

// A column of pills of the highlight, frame by frame, as it glides from the
// first item to the fourth.
TEST_F(HighlightTest, GoldenFramesSmoothReducedOff) {
  for (AnimationQuality q :
       {AnimationQuality::smooth, AnimationQuality::reduced, AnimationQuality::off}) {
    PainterQuality pq(q);
    fresh(q);
    hp->show(group(0));
    hp->frame(16);
    hp->show(group(3));
    EXPECT_TRUE(motion_testing::framesMatchGolden(
        *hp, {0, 24, 48, 96, 400}, std::string("selection_highlight_") + kit::toString(q)));
  }
}

// ---- SegmentedTabs ----

class TabsTest : public ::testing::Test {
 protected:
  kit::ViewPtr tabs(int selected, int count = 3) {
    SegmentedTabsOptions o;
    o.selected = selected;
    o.count = count;
    o.pill = kPill;
    o.background = kit::Color::fromARGB(0xFF23232B);
    // 186 px leave 180 px for the pill's row, so with three tabs the pill is 60 px wide and rests
    // at 0, 60 or 120.
    return kit::sizedBox(186, std::nullopt, segmentedTabs(o, kit::sizedBox(std::nullopt, 34)));
  }
  std::optional<kit::Rect> thumb() {
    auto* box = findNode<kit::RenderCustomPaint>(hp->renderRoot());
    return dynamic_cast<const SegmentThumbPainter*>(box->painter())->thumbRect(box->size());
  }
  double thumbLeft() { return thumb()->left; }
  void fresh(AnimationQuality q) {
    hp.reset();
    hp = std::make_unique<MotionHarness>(kit::Size{200, 50});
    hp->quality = q;
  }
  std::unique_ptr<MotionHarness> hp = std::make_unique<MotionHarness>(kit::Size{200, 50});
};

TEST_F(TabsTest, APillWithNoCountFillsTheRow) {
  hp->show(tabs(0, 0));
  EXPECT_NEAR(thumb()->width(), 180, 1e-9) << "a count of 0 draws as 1";
  hp->show(tabs(1, 3));
  hp->run(600);
  EXPECT_NEAR(thumbLeft(), 60, 1e-9) << "at rest exactly on the index";
}

TEST_F(TabsTest, ASecondChangeSpringsOnFromWhereThePillIs) {
  hp->show(tabs(0));
  hp->show(tabs(1));
  hp->frame(0);
  hp->frame(40);
  const double was = thumbLeft();
  ASSERT_GT(was, 0);
  ASSERT_LT(was, 60);
  // Retargeted on the way: show() moves no time, so the pill must be where it was, and 8 ms later
  // further right instead of falling back.
  hp->show(tabs(2));
  EXPECT_NEAR(thumbLeft(), was, 1e-9) << "no jump";
  hp->frame(8);
  EXPECT_GT(thumbLeft(), was) << "keeps moving the same way";
  hp->run(800);
  EXPECT_NEAR(thumbLeft(), 120, 1e-9);
  hp->frame(16);
  EXPECT_FALSE(hp->needsFrame());
}

TEST_F(TabsTest, ReducedSlidesOver120MsAndAClosedGateJumps) {
  {
    PainterQuality pq(AnimationQuality::reduced);
    hp->quality = AnimationQuality::reduced;
    hp->show(tabs(0));
    hp->show(tabs(2));
    hp->frame(0);
    hp->frame(110);
    EXPECT_LT(thumbLeft(), 120);
    hp->frame(12);
    EXPECT_NEAR(thumbLeft(), 120, 1e-9);
  }
  // Ways 0 to 2 are the off quality, muted tickers and the platform's request. The tickers flag
  // has to be set before show(), which reads it as it wraps the view.
  for (int way = 0; way < 3; ++way) {
    fresh(way == 0 ? AnimationQuality::off : AnimationQuality::smooth);
    if (way == 1) hp->tickers = false;
    if (way == 2) hp->setPlatformDisabled(true);
    hp->show(tabs(0));
    hp->show(tabs(2));
    EXPECT_NEAR(thumbLeft(), 120, 1e-9) << way;
  }
}

}  // namespace
}  // namespace zevo::ui
