// The player bar's progress layer: the standard line, the four companions
// and the split fill.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/painters/progress_companion_painter.h"
#include "ui/common/painters/tests/frame_recorder.h"
#include "ui/common/painters/tests/painter_sheet.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using namespace std::chrono_literals;
using zevo::ui::testing::FrameRecorder;
using zevo::ui::testing::blank;
using zevo::ui::testing::paintAlone;
using zevo::ui::testing::PainterSheet;
using zevo::ui::testing::pixel;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const kit::Color kAccent = kit::Color::fromARGB(0xFFB69DF8);
const kit::Color kBar = kit::Color::fromARGB(0xFF1E1C24);
constexpr ProgressBarCompanion kAll[] = {ProgressBarCompanion::none, ProgressBarCompanion::car,
                                         ProgressBarCompanion::duck, ProgressBarCompanion::nyan,
                                         ProgressBarCompanion::cosmic};

// A bar with its own frame notifier and emphasis.
struct Bar {
  kit::FrameScheduler scheduler;
  kit::AnimationController emphasis{scheduler, 150ms};
  kit::ValueNotifier<ProgressPaintState> frame;

  std::shared_ptr<ProgressCompanionPainter> painter(ProgressBarCompanion c, bool playing = true) {
    ProgressCompanionOptions o;
    o.companion = c;
    o.accent = kAccent;
    o.playing = playing;
    o.frame = &frame;
    o.emphasis = &emphasis;
    o.segmentShown = true;
    o.segmentStart = 0.72;
    o.segmentEnd = 0.8;
    return std::make_shared<ProgressCompanionPainter>(o);
  }
};

bool samePixels(cairo_surface_t* a, cairo_surface_t* b) {
  const int h = cairo_image_surface_get_height(a), stride = cairo_image_surface_get_stride(a);
  return std::equal(cairo_image_surface_get_data(a), cairo_image_surface_get_data(a) + h * stride,
                    cairo_image_surface_get_data(b));
}

}  // namespace

// Every companion playing, paused and bursting, in a 1280 px bar and a
// 10 px one (where the track is 1 px long).
TEST(ProgressCompanion, GoldenSheet) {
  Bar bar;
  bar.emphasis.setValue(1);
  PainterSheet sheet(1310, 15 * 64, kit::Color::fromARGB(0xFF121016));
  int row = 0;
  for (ProgressBarCompanion c : kAll) {
    struct State {
      bool playing, burst;
      double pulse, level;
    } states[] = {{true, false, 0.8, 0.7}, {false, false, 0, 0}, {false, true, 0.5, 0.4}};
    for (const State& s : states) {
      bar.frame.set({0.6, s.pulse, s.level, 1.37, s.burst});
      auto p = bar.painter(c, s.playing);
      sheet.cell(0, row * 64, {1280, 62}, *p, kBar);
      bar.frame.set({1, s.pulse, s.level, 1.37, s.burst});
      sheet.cell(1290, row * 64, {10, 62}, *p, kBar);
      ++row;
    }
  }
  EXPECT_TRUE(sheet.matches("progress_companions"));
}

// The layer repaints on every frame of the companion clock, so its paints
// and shaders are made once per painter, never per frame.
TEST(ProgressCompanion, FramesMakeNoPaintObjects) {
  Bar bar;
  std::shared_ptr<ProgressCompanionPainter> painters[5];
  for (int i = 0; i < 5; ++i) painters[i] = bar.painter(kAll[i], i % 2 == 0);
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 62));
  kit::CairoContext cr(cairo_create(img.get()));
  const long made = CompanionPaints::shadersMade();
  for (int f = 0; f < 60; ++f) {
    bar.frame.set({f / 60.0, 0.5 + 0.5 * std::sin(f), 0.6, f * 0.016, f % 20 < 10});
    for (auto& p : painters) p->paint(cr.get(), {1280, 62});
  }
  EXPECT_EQ(CompanionPaints::shadersMade(), made);
  EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
}

// A progress that is not a number, and a pulse, level or phase that is not
// finite, are drawn as 0 and leave Cairo without an error; the frame
// notifier still fires for them.
TEST(ProgressCompanion, NotANumberIsDrawnAsZero) {
  Bar bar;
  bar.emphasis.setValue(1);
  for (ProgressBarCompanion c : kAll) {
    SCOPED_TRACE(int(c));
    auto p = bar.painter(c);
    bar.frame.set({0, 0, 0, 0, false});
    kit::CairoSurface zero = paintAlone(*p, {300, 62});
    for (double bad : {kNaN, kInf, -kInf}) {
      bar.frame.set({kNaN, bad, bad, bad, false});
      kit::CairoSurface img = paintAlone(*p, {300, 62});
      EXPECT_TRUE(samePixels(zero.get(), img.get())) << bad;
    }
  }
  int fired = 0;
  kit::Subscription sub = bar.frame.listen([&] { ++fired; });
  bar.frame.set({kNaN, 0, 0, 0, false});
  bar.frame.set({kNaN, 0, 0, 0, false});
  EXPECT_EQ(fired, 2);
  bar.emphasis.setValue(kNaN);
  EXPECT_TRUE(blank(paintAlone(*bar.painter(ProgressBarCompanion::none), {300, 62}).get()));
}

// Its repaint source is the merge of the frame notifier and the emphasis.
TEST(ProgressCompanion, RepaintsOnFramesAndEmphasis) {
  Bar bar;
  auto p = bar.painter(ProgressBarCompanion::cosmic);
  int fired = 0;
  kit::Subscription sub = p->repaint()->listen([&] { ++fired; });
  bar.frame.set({0.3, 0.1, 0.1, 0.5, false});
  EXPECT_EQ(fired, 1);
  bar.emphasis.setValue(0.5);
  EXPECT_EQ(fired, 2);
  // Without notifiers: the first record and no emphasis, so nothing.
  ProgressCompanionPainter alone({});
  EXPECT_TRUE(blank(paintAlone(alone, {300, 62}).get()));
}

// Whatever the bar publishes, Cairo is left without an error.
TEST(ProgressCompanion, OutOfRangeFramesKeepCairoHealthy) {
  Bar bar;
  const double values[] = {kNaN, kInf, -kInf, -1, 0, 0.5, 1, 2};
  kit::CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 62));
  kit::CairoContext cr(cairo_create(img.get()));
  for (ProgressBarCompanion c : kAll) {
    for (double v : values) {
      bar.emphasis.setValue(v);
      for (bool burst : {false, true}) {
        bar.frame.set({v, v, v, v, burst});
        ProgressCompanionOptions o = bar.painter(c, burst)->opts();
        o.segmentStart = v;
        o.segmentEnd = -v;
        ProgressCompanionPainter p(o);
        for (kit::Size size : {kit::Size{1, 1}, kit::Size{10, 62}, kit::Size{400, 62}})
          p.paint(cr.get(), size);
      }
    }
  }
  EXPECT_EQ(cairo_status(cr.get()), CAIRO_STATUS_SUCCESS);
}

TEST(ProgressCompanion, PointerFractionUsesTheLineGeometry) {
  struct Case {
    double x, width, fraction;
  } cases[] = {{8, 316, 0}, {158, 316, 0.5}, {308, 316, 1},  {0, 316, 0}, {400, 316, 1},
               {9, 16, 1},  {5, 10, 0},      {8.5, 10, 0.5}, {9, 10, 1}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(ProgressCompanionPainter::fractionAt(c.x, c.width), c.fraction);
}

TEST(ProgressCompanion, StandardLineFollowsTheEmphasis) {
  Bar bar;
  bar.frame.set({0.5, 0, 0, 0, false});
  auto p = bar.painter(ProgressBarCompanion::none);
  // Pointer away and no scrub: nothing at all.
  EXPECT_TRUE(blank(paintAlone(*p, {316, 62}).get()));
  // Fully shown: the played part in the accent up to the head at x = 158,
  // the thumb around it, the 3 px minimum segment at 0.72.
  bar.emphasis.setValue(1);
  kit::CairoSurface img = paintAlone(*p, {316, 62});
  EXPECT_EQ(pixel(img.get(), 60, 46).a, 255);
  EXPECT_EQ(pixel(img.get(), 60, 46).r, 0xB6);
  EXPECT_GT(pixel(img.get(), 158, 41).a, 200);  // thumb radius 6
  EXPECT_GT(pixel(img.get(), 8 + 300 * 0.72 + 1, 46).a, 40);
  EXPECT_LT(pixel(img.get(), 250, 46).a, 50);  // the plain track
  // Just above 0.001 (eased): a faint line, no thumb yet.
  bar.emphasis.setValue(0.007);
  img = paintAlone(*p, {316, 62});
  EXPECT_EQ(pixel(img.get(), 158, 41).a, 0);
  EXPECT_GT(pixel(img.get(), 60, 46).a, 0);
}

// Companion layer: the figure rides the head and never leaves the track;
// the car faces and drives the other way while it bursts.
TEST(ProgressCompanion, FiguresStandAtTheHead) {
  Bar bar;
  for (double progress : {-0.5, 0.0, 1.0, 3.0}) {
    bar.frame.set({progress, 0, 0, 0, false});
    kit::CairoSurface img = paintAlone(*bar.painter(ProgressBarCompanion::duck, false), {316, 62});
    const double head = 8 + std::clamp(progress, 0.0, 1.0) * 300;
    EXPECT_GT(pixel(img.get(), int(head) + 4, 30).a, 200) << progress;  // the duck's head
  }
  bar.frame.set({0.5, 0, 0, 0.3, false});
  kit::CairoSurface forward = paintAlone(*bar.painter(ProgressBarCompanion::car, false), {316, 62});
  bar.frame.set({0.5, 0, 0, 0.3, true});
  kit::CairoSurface back = paintAlone(*bar.painter(ProgressBarCompanion::car, false), {316, 62});
  // The beam lies ahead: to the right of H + 13 driving on, left of H − 13
  // in the burst.
  EXPECT_GT(pixel(forward.get(), 158 + 30, 39).a, 0);
  EXPECT_EQ(pixel(forward.get(), 158 - 52, 39).a, 0);
  EXPECT_GT(pixel(back.get(), 158 - 30, 39).a, 0);
  EXPECT_EQ(pixel(back.get(), 158 + 52, 39).a, 0);
}

TEST(SplitFill, FillsTheBoxLeftOfThePosition) {
  kit::ValueNotifier<double> progress(0.0004);
  SplitFillPainter p(&progress, kAccent);
  EXPECT_TRUE(blank(paintAlone(p, {200, 60}).get()));
  progress.set(0.5);
  kit::CairoSurface half = paintAlone(p, {200, 60});
  EXPECT_EQ(pixel(half.get(), 99, 30).a, 255);
  EXPECT_EQ(pixel(half.get(), 101, 30).a, 0);
  EXPECT_EQ(pixel(half.get(), 0, 0).a, 0);  // the rounded corner
  progress.set(1);
  kit::CairoSurface full = paintAlone(p, {200, 60});
  EXPECT_EQ(pixel(full.get(), 199, 30).a, 255);
  EXPECT_EQ(pixel(full.get(), 199, 59).a, 0);
  progress.set(kNaN);
  EXPECT_TRUE(blank(paintAlone(p, {200, 60}).get()));
  EXPECT_EQ(p.repaint(), &progress);
}

// Under the virtual clock the layer animates through its frame notifier
// alone: each companion tick repaints the box without a rebuild.
TEST(ProgressCompanion, AnimatesFromItsFrameNotifierWithoutRebuilds) {
  for (ProgressBarCompanion c : {ProgressBarCompanion::car, ProgressBarCompanion::duck,
                                 ProgressBarCompanion::nyan, ProgressBarCompanion::cosmic}) {
    SCOPED_TRACE(int(c));
    Bar bar;
    FrameRecorder rec({400, 62});
    int builds = 0;
    auto painter = bar.painter(c);
    rec.root.setView(kit::builder([&](kit::BuildContext&) {
      ++builds;
      return kit::repaintBoundary(kit::customPaint(painter, {400, 62}));
    }));
    // The bar's companion tick: phase and beat advance with the clock.
    rec.clock.subscribe(
        &bar,
        [&] {
          ProgressPaintState s = bar.frame.value();
          s.phase += rec.clock.dt();
          s.pulse = 0.5 + 0.5 * std::sin(9 * s.phase);
          s.level = 0.6;
          s.progress = 0.4;
          bar.frame.set(s);
        },
        true);
    rec.frame();
    EXPECT_GE(rec.changedFrames(8), 7);
    EXPECT_EQ(builds, 1);
    EXPECT_GT(bar.frame.value().phase, 0.1);
    rec.clock.unsubscribe(&bar);
    EXPECT_EQ(rec.changedFrames(3), 0);
  }
}
