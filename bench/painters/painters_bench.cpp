// Per-frame paint of the player bar's progress companions and of the
// decorative waves at 1280×820, each in its heaviest state. Reference: the
// standard progress line (companion none) fully shown, the least the layer
// draws on a frame; the ratios say how many standard lines a frame costs.
// Goal: every paint under 1 ms.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

void paintCompanion(benchmark::State& state, ProgressBarCompanion c) {
  Bar bar;
  bar.emphasis.setValue(1);
  ProgressCompanionOptions o;
  o.companion = c;
  o.accent = kit::Color::fromARGB(0xFFB69DF8);
  o.playing = true;  // everything moves: trail, glow, flame, exhaust, stars
  o.frame = &bar.frame;
  o.emphasis = &bar.emphasis;
  o.segmentShown = true;
  o.segmentStart = 0.3;
  o.segmentEnd = 0.42;
  ProgressCompanionPainter painter(o);
  Target t;
  int i = 0;
  for (auto _ : state) {
    bar.frame.set(frameAt(i++));
    painter.paint(t.cr.get(), kWindow);
    cairo_surface_flush(t.surface.get());
  }
}

void BM_Reference_StandardLine(benchmark::State& s) {
  paintCompanion(s, ProgressBarCompanion::none);
}
void BM_Companion_Car(benchmark::State& s) {
  paintCompanion(s, ProgressBarCompanion::car);
}
void BM_Companion_Duck(benchmark::State& s) {
  paintCompanion(s, ProgressBarCompanion::duck);
}
void BM_Companion_Nyan(benchmark::State& s) {
  paintCompanion(s, ProgressBarCompanion::nyan);
}
void BM_Companion_Cosmic(benchmark::State& s) {
  paintCompanion(s, ProgressBarCompanion::cosmic);
}
BENCHMARK(BM_Reference_StandardLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Companion_Car)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Companion_Duck)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Companion_Nyan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Companion_Cosmic)->Unit(benchmark::kMicrosecond);

// Glows on, level 1, dark, moving: the glows drift and breathe, the
// under-glow is blurred every frame.
void BM_DecorWaves(benchmark::State& state) {
  kit::ValueNotifier<double> phase(0.72);
  DecorWavesInputs in;
  in.phase = &phase;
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
  DecorWavesPainter painter(in);
  Target t;
  for (auto _ : state) {
    phase.set(phase.value() + 1 / 60.0);
    painter.paint(t.cr.get(), kWindow);
    cairo_surface_flush(t.surface.get());
  }
}
BENCHMARK(BM_DecorWaves)->Unit(benchmark::kMicrosecond);

// Not a goal: one translucent fill of the whole 1280×820 frame, the least
// any paint that covers the frame (as two full-size glows nearly do) costs.
void BM_Floor_FullFrameFill(benchmark::State& state) {
  Target t;
  for (auto _ : state) {
    cairo_set_source_rgba(t.cr.get(), 0.3, 0.2, 0.6, 0.4);
    cairo_paint(t.cr.get());
    cairo_surface_flush(t.surface.get());
  }
}
BENCHMARK(BM_Floor_FullFrameFill)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per frame for the summary.
class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions only the medians count.
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      frames.emplace_back(r.benchmark_name(), r.GetAdjustedCPUTime() / 1000);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::vector<std::pair<std::string, double>> frames;  // ms per frame (CPU)
};

}  // namespace

// Prints each paint against the standard line and the 1 ms goal; fails
// when a paint misses it.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  benchmark::Shutdown();
  double reference = 0;
  for (const auto& [name, ms] : summary.frames)
    if (name.find("Reference") != std::string::npos) reference = ms;
  bool ok = true;
  std::printf("\n%-28s %10s %10s %8s\n", "paint at 1280x820", "ms/frame", "x line", "goal");
  for (const auto& [name, ms] : summary.frames) {
    if (name.find("Floor") != std::string::npos) {
      std::printf("%-28s %10.3f %10.1f %8s\n", name.c_str(), ms,
                  reference > 0 ? ms / reference : 0.0, "-");
      continue;
    }
    const bool met = ms < 1.0;
    ok = ok && met;
    std::printf("%-28s %10.3f %10.1f %8s\n", name.c_str(), ms, reference > 0 ? ms / reference : 0.0,
                met ? "<1 ms" : "MISSED");
  }
  return ok ? 0 : 1;
}
