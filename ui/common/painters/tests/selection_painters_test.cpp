// The list pill and the segment thumb: geometry at rest, past either end,
// squash and stretch by quality, fallbacks, and their goldens.
#include "ui/common/painters/selection_painters.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

#include "toolkit/ui/animation/curves.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using namespace std::chrono_literals;
using Q = kit::AnimationQuality;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const kit::Rect kOld{8, 20, 192, 56};    // 36 high
const kit::Rect kNew{8, 120, 192, 160};  // 40 high

void expectRect(const std::optional<kit::Rect>& r, const kit::Rect& want) {
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->left, want.left, 1e-9);
  EXPECT_NEAR(r->top, want.top, 1e-9);
  EXPECT_NEAR(r->right, want.right, 1e-9);
  EXPECT_NEAR(r->bottom, want.bottom, 1e-9);
}

// Keeps the global quality as the test found it.
struct QualityScope {
  explicit QualityScope(Q q) : saved(uiPreferences().animationQuality.value()) {
    uiPreferences().animationQuality.set(q);
  }
  ~QualityScope() { uiPreferences().animationQuality.set(saved); }
  Q saved;
};

// An unbounded controller running 0 → 2 over one second, linearly, stepped
// on the virtual frame clock to `t` (velocity 2 per second).
struct RunningController {
  kit::FrameScheduler scheduler;
  std::unique_ptr<kit::AnimationController> c = kit::AnimationController::unbounded(scheduler);
  explicit RunningController(double t) {
    c->animateTo(2, 1000ms, kit::curves::linear());
    scheduler.beginFrame(kit::FrameTime{1'000'000});
    scheduler.beginFrame(kit::FrameTime{1'000'000 + static_cast<long>(t * 500'000)});
  }
};

}  // namespace

TEST(SlidingHighlight, AtRestSitsOnTheEntryEvenWhenItOverhangs) {
  const kit::Rect overhang{-10, 20, 230, 56};
  for (Q q : {Q::smooth, Q::reduced, Q::off})
    expectRect(slidingHighlightRect(overhang, kOld, {1, 3, false}, 200, q), overhang);
}

TEST(SlidingHighlight, RunningPastTheEndExtrapolatesTopAndHeight) {
  // t = 1.2: 20 % beyond the new entry, measured from the old one.
  const kit::Rect want{8, 20 + 100 * 1.2, 192, 20 + 100 * 1.2 + 36 + 4 * 1.2};
  expectRect(slidingHighlightRect(kNew, kOld, {1.2, 0, true}, 200, Q::smooth), want);
  expectRect(slidingHighlightRect(kNew, kOld, {1.2, 2, true}, 200, Q::reduced), want);
  expectRect(slidingHighlightRect(kNew, kOld, {1.2, 2, true}, 200, Q::off), want);
  // Beyond the 35 % overshoot the pill stops.
  expectRect(slidingHighlightRect(kNew, kOld, {3, 0, true}, 200, Q::reduced),
             {8, 20 + 135, 192, 20 + 135 + 36 + 4 * 1.35});
  expectRect(slidingHighlightRect(kNew, kOld, {-1, 0, true}, 200, Q::reduced),
             {8, 20 - 35, 192, 20 - 35 + 36 - 4 * 0.35});
  // The horizontal extent is the target's, kept inside the layer.
  expectRect(
      slidingHighlightRect(kit::Rect{-10, 120, 230, 160}, kOld, {1, 0, true}, 200, Q::reduced),
      {0, 120, 200, 160});
}

TEST(SlidingHighlight, StretchesOnlyWhileRunningInTheSmoothQuality) {
  // v = 2/s × 100 px = 200 px/s → k = 0.036: 0.9 % narrower, 3.6 % taller.
  const auto r = slidingHighlightRect(kNew, kOld, {1, 2, true}, 200, Q::smooth);
  ASSERT_TRUE(r);
  const double k = 0.036;
  EXPECT_NEAR(r->width(), 184 * (1 - 0.25 * k), 1e-9);
  EXPECT_NEAR(r->height(), 40 * (1 + k), 1e-9);
  EXPECT_NEAR(r->center().y, 140, 1e-9);
  // Capped at 0.12.
  EXPECT_NEAR(slidingHighlightRect(kNew, kOld, {1, 50, true}, 200, Q::smooth)->height(), 40 * 1.12,
              1e-9);
  // Stopped (velocity left over) or without a previous entry: no stretch.
  expectRect(slidingHighlightRect(kNew, kOld, {1, 2, false}, 200, Q::smooth), kNew);
  expectRect(slidingHighlightRect(kNew, std::nullopt, {1, 2, true}, 200, Q::smooth), kNew);
}

TEST(SlidingHighlight, FallbackBeforeLayoutAndNothingWithoutIt) {
  kit::FrameScheduler scheduler;
  kit::AnimationController c(scheduler, 220ms);
  SlidingHighlightPainter::Inputs in{&c, [] { return std::optional(kOld); },
                                     [] { return std::optional(kNew); },
                                     [] { return std::optional<kit::Rect>(); }, kit::kWhite};
  expectRect(SlidingHighlightPainter(in).pillRect(200), kNew);
  in.fallbackRect = nullptr;
  EXPECT_FALSE(SlidingHighlightPainter(in).pillRect(200));
  in.fallbackRect = [] { return std::optional<kit::Rect>(); };
  EXPECT_FALSE(SlidingHighlightPainter(in).pillRect(200));
  // An entry with no width or height draws nothing.
  EXPECT_FALSE(slidingHighlightRect(kit::Rect{8, 40, 8, 60}, kOld, {}, 200, Q::smooth));
  EXPECT_FALSE(slidingHighlightRect(kit::Rect{8, 60, 100, 40}, kOld, {}, 200, Q::smooth));
}

TEST(SlidingHighlight, NotANumberIsDrawnAsZero) {
  // A value that is not a number stands at the old entry; a velocity that is
  // not one does not stretch; a rectangle that is not finite is no rectangle.
  expectRect(slidingHighlightRect(kNew, kOld, {kNaN, kNaN, true}, 200, Q::smooth),
             {8, 20, 192, 56});
  EXPECT_FALSE(slidingHighlightRect(kit::Rect{8, kNaN, 192, 60}, kOld, {}, 200, Q::smooth));
  expectRect(slidingHighlightRect(kNew, kit::Rect{0, kNaN, 10, 10}, {0.5, 1, true}, 200, Q::smooth),
             kNew);
  // A layer width that is not a number counts as 0 for a running pill.
  EXPECT_FALSE(slidingHighlightRect(kNew, kOld, {1, 0, true}, kNaN, Q::smooth));
}

TEST(SegmentThumb, PositionClampsToTheSegments) {
  const kit::Size size{300, 36};
  expectRect(segmentThumbRect(size, 3, {5, 0, false}, Q::smooth),
             {200, 0, 300, 36});  // the last segment
  expectRect(segmentThumbRect(size, 3, {-2, 0, false}, Q::smooth), {0, 0, 100, 36});
  expectRect(segmentThumbRect(size, 3, {1.5, 0, true}, Q::smooth), {150, 0, 250, 36});
  expectRect(segmentThumbRect(size, 3, {kNaN, kNaN, true}, Q::smooth), {0, 0, 100, 36});
  expectRect(segmentThumbRect(size, 1, {0.7, 0, false}, Q::smooth), {0, 0, 300, 36});
  EXPECT_FALSE(segmentThumbRect(size, 0, {}, Q::smooth));
  EXPECT_FALSE(segmentThumbRect({0, 36}, 3, {}, Q::smooth));
  EXPECT_FALSE(segmentThumbRect({300, -1}, 3, {}, Q::smooth));
}

TEST(SegmentThumb, WiderAndFlatterWhileMovingInTheSmoothQuality) {
  const kit::Size size{300, 36};
  const auto r = segmentThumbRect(size, 3, {1, 4, true}, Q::smooth);  // k = 0.06
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->width(), 100 * 1.06, 1e-9);
  EXPECT_NEAR(r->height(), 36 * (1 - 0.22 * 0.06), 1e-9);
  EXPECT_NEAR(r->center().x, 150, 1e-9);
  EXPECT_NEAR(segmentThumbRect(size, 3, {1, 100, true}, Q::smooth)->width(), 114,
              1e-9);  // capped at 0.14
  expectRect(segmentThumbRect(size, 3, {1, 4, true}, Q::reduced), {100, 0, 200, 36});
  expectRect(segmentThumbRect(size, 3, {1, 4, false}, Q::smooth), {100, 0, 200, 36});
}

TEST(SelectionPainters, Golden) {
  using zevo::ui::testing::PainterSheet;
  const kit::Color bg = kit::Color::fromARGB(0xFF141318), entry = kit::Color::fromARGB(0xFF6E6A78);
  const kit::Color pill = kit::Color::fromARGB(0xFF4F378B),
                   thumb = kit::Color::fromARGB(0xFFB69DF8);
  PainterSheet sheet(860, 216, bg);
  const kit::Size layer{200, 200};
  auto cell = [&](double x, Q q, const kit::AnimationController* c) {
    QualityScope scope(q);
    SlidingHighlightPainter p(
        {c, [] { return std::optional(kOld); }, nullptr, [] { return std::optional(kNew); }, pill});
    sheet.cell(x, 10, layer, p);
    sheet.outline(x, 10, kOld, entry);
    sheet.outline(x, 10, kNew, entry);
  };
  kit::FrameScheduler scheduler;
  kit::AnimationController rest(scheduler, 220ms, std::nullopt, 0, 1, 1);
  RunningController running(1.2);  // t = 1.2, velocity 2/s over 100 px
  ASSERT_NEAR(running.c->value(), 1.2, 1e-9);
  ASSERT_TRUE(running.c->isAnimating());
  cell(10, Q::smooth, &rest);
  cell(220, Q::smooth, running.c.get());
  cell(430, Q::reduced, running.c.get());

  RunningController moving(0.75);  // value 1.5 of 3 segments, velocity 2
  kit::AnimationController five(scheduler, 220ms, std::nullopt, 0, 10, 5);
  const kit::Size track{210, 36};
  auto thumbs = [&](double y, Q q, const kit::AnimationController* c) {
    QualityScope scope(q);
    sheet.cell(640, y, track, SegmentThumbPainter(c, 3, thumb), kit::Color::fromARGB(0xFF2B2930));
  };
  thumbs(20, Q::smooth, moving.c.get());
  thumbs(70, Q::reduced, moving.c.get());
  thumbs(120, Q::smooth, &five);
  EXPECT_TRUE(sheet.matches("selection_painters"));
}
