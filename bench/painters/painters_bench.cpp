// Per-frame paint of the player bar's progress companions and of the
// decorative waves at 1280×820, each in its heaviest state. Reference: the
// standard progress line (companion none) fully shown, the least the layer
// draws on a frame; the ratios say how many standard lines a frame costs.
// The paints run interleaved for 15 rounds of 60 frames each, every painter
// keeping its state across rounds as it does between frames on screen.
// Goal: every paint under 1 ms a frame (median of the rounds, CPU time).
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/page_frames.h"
#include "bench/support/rounds.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "ui/common/painters/decor_waves_painter.h"
#include "ui/common/painters/progress_companion_painter.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using namespace std::chrono_literals;

namespace {

constexpr kit::Size kWindow{1280, 820};

struct Target {
  kit::CairoSurface surface{
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWindow.width), int(kWindow.height))};
  kit::CairoContext cr{cairo_create(surface.get())};
};

struct Bar {
  kit::FrameScheduler scheduler;
  kit::AnimationController emphasis{scheduler, 150ms};
  kit::ValueNotifier<ProgressPaintState> frame;
};

// A frame of the companion clock: the phase runs and the beat pulses.
ProgressPaintState frameAt(int i) {
  const double t = i / 60.0;
  return {0.97, 0.75 + 0.25 * std::sin(9 * t), 0.8, 1 + t, false};
}

constexpr int kFrames = 60;  // a round: one second of frames

// A painter with its frame clock: frame() advances the clock and paints.
class Paint {
 public:
  virtual ~Paint() = default;
  virtual void frame(cairo_t* cr) = 0;
};

class CompanionPaint : public Paint {
 public:
  explicit CompanionPaint(ProgressBarCompanion c) {
    bar_.emphasis.setValue(1);
    ProgressCompanionOptions o;
    o.companion = c;
    o.accent = kit::Color::fromARGB(0xFFB69DF8);
    o.playing = true;  // everything moves: trail, glow, flame, exhaust, stars
    o.frame = &bar_.frame;
    o.emphasis = &bar_.emphasis;
    o.segmentShown = true;
    o.segmentStart = 0.3;
    o.segmentEnd = 0.42;
    painter_ = std::make_unique<ProgressCompanionPainter>(o);
  }
  void frame(cairo_t* cr) override {
    bar_.frame.set(frameAt(i_++));
    painter_->paint(cr, kWindow);
  }

 private:
  Bar bar_;
  std::unique_ptr<ProgressCompanionPainter> painter_;
  int i_ = 0;
};

// Glows on, level 1, dark, moving: the glows drift and breathe, the
// under-glow is blurred every frame.
class WavesPaint : public Paint {
 public:
  WavesPaint() {
    DecorWavesInputs in;
    in.phase = &phase_;
    in.level = [] { return 1.0; };
    in.colourA = kit::Color::fromARGB(0xFFB69DF8);
    in.colourB = kit::Color::fromARGB(0xFF7FD0FF);
    in.colourC = kit::Color::fromARGB(0xFF4F378B);
    in.dark = true;
    in.glows = true;
    in.animate = true;
    in.intensity = 1.05;
    in.thickness = 1.08;
    in.baseLine = 0.56;
    in.spacing = 0.14;
    painter_ = std::make_unique<DecorWavesPainter>(in);
  }
  void frame(cairo_t* cr) override {
    phase_.set(phase_.value() + 1 / 60.0);
    painter_->paint(cr, kWindow);
  }

 private:
  kit::ValueNotifier<double> phase_{0.72};
  std::unique_ptr<DecorWavesPainter> painter_;
};

// Not a goal: one translucent fill of the whole 1280×820 frame, the least
// any paint that covers the frame (as two full-size glows nearly do) costs.
class FillPaint : public Paint {
 public:
  void frame(cairo_t* cr) override {
    cairo_set_source_rgba(cr, 0.3, 0.2, 0.6, 0.4);
    cairo_paint(cr);
  }
};

struct Entry {
  std::string name;
  bool goal;
  std::unique_ptr<Paint> paint;
  Target target;
};

}  // namespace

// Prints each paint's spread and its ratio to the standard line, then the
// 1 ms goal of each; exits 2 when a paint misses it. With names given
// (`bench_painters DecorWaves`) only those paints and the standard line
// run, for a profiler.
int main(int argc, char** argv) {
  std::vector<Entry> entries;
  auto add = [&](std::string name, bool goal, std::unique_ptr<Paint> p) {
    bool wanted = argc < 2 || name == "standard line";
    for (int i = 1; i < argc; ++i) wanted = wanted || name == argv[i];
    if (wanted) entries.push_back({std::move(name), goal, std::move(p), {}});
  };
  add("standard line", true, std::make_unique<CompanionPaint>(ProgressBarCompanion::none));
  add("car", true, std::make_unique<CompanionPaint>(ProgressBarCompanion::car));
  add("duck", true, std::make_unique<CompanionPaint>(ProgressBarCompanion::duck));
  add("nyan", true, std::make_unique<CompanionPaint>(ProgressBarCompanion::nyan));
  add("cosmic", true, std::make_unique<CompanionPaint>(ProgressBarCompanion::cosmic));
  add("DecorWaves", true, std::make_unique<WavesPaint>());
  add("full-frame fill (floor)", false, std::make_unique<FillPaint>());

  std::vector<zevo::bench::Command> commands;
  for (Entry& e : entries)
    commands.push_back(
        {e.name, [&e] {
           const double c0 = zevo::bench::cpuMs();
           for (int i = 0; i < kFrames; ++i) {
             e.paint->frame(e.target.cr.get());
             cairo_surface_flush(e.target.surface.get());
           }
           return zevo::bench::Sample{{"ms/frame", (zevo::bench::cpuMs() - c0) / kFrames}};
         }});
  std::printf("paint at 1280x820, CPU ms per frame over %d frames a round\n", kFrames);
  zevo::bench::Rounds r(std::move(commands), {.rounds = 15});
  r.print();
  for (const Entry& e : entries)
    if (e.name != "standard line") r.printRatio(e.name, "standard line", "ms/frame");
  bool ok = true;
  for (const Entry& e : entries)
    if (e.goal)
      ok = zevo::bench::judge(e.name + " < 1 ms a frame (median)",
                              r.spread(e.name, "ms/frame").median < 1.0) &&
           ok;
  return ok ? 0 : 2;
}
