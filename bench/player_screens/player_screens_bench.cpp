// A position tick of the 1264-wide desktop player bar: what repaints is the
// split fill under the content (the bar's box, 1264 × 92) and the progress
// layer with the car companion riding the line (1264 × 56), each with its
// new progress and beat. Reference: copying a finished bar frame of the
// same size (1264 × 130) in the same run. Goal: a tick under 0.5 ms.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "ui/common/painters/progress_companion_painter.h"
#include "ui/player_screens/player_bar_rules.h"

using namespace zevo::ui;
namespace kit = zevo::kit;
using namespace std::chrono_literals;

namespace {

constexpr double kWidth = 1264;

struct Surface {
  kit::CairoSurface surface;
  kit::CairoContext cr;
  Surface(int w, int h)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
        cr(cairo_create(surface.get())) {}
};

void BM_Reference_CopyFinishedBar(benchmark::State& state) {
  Surface finished{int(kWidth), int(kBarHeight)};
  cairo_set_source_rgba(finished.cr.get(), 0.1, 0.1, 0.14, 1);
  cairo_paint(finished.cr.get());
  Surface target{int(kWidth), int(kBarHeight)};
  for (auto _ : state) {
    cairo_set_source_surface(target.cr.get(), finished.surface.get(), 0, 0);
    cairo_paint(target.cr.get());
    cairo_surface_flush(target.surface.get());
  }
}
BENCHMARK(BM_Reference_CopyFinishedBar)->Unit(benchmark::kMicrosecond);

void BM_BarTick_SplitFillLineCar(benchmark::State& state) {
  kit::FrameScheduler scheduler;
  kit::AnimationController emphasis(scheduler, 150ms);
  emphasis.setValue(1);
  kit::ValueNotifier<ProgressPaintState> frame;
  kit::ValueNotifier<double> progress(0.4);
  ProgressCompanionOptions o;
  o.companion = ProgressBarCompanion::car;
  o.accent = kit::Color::fromARGB(0xFF9B7BFF);
  o.playing = true;
  o.frame = &frame;
  o.emphasis = &emphasis;
  o.segmentShown = true;
  o.segmentStart = 0.3;
  o.segmentEnd = 0.42;
  ProgressCompanionPainter line(o);
  SplitFillPainter split(&progress, kit::Color::fromARGB(0x0AFFFFFF));
  Surface target{int(kWidth), int(kBarHeight)};
  cairo_t* cr = target.cr.get();
  const kit::Size box{kWidth, kBarHeight - kBarContainerTop};
  int i = 0;
  for (auto _ : state) {
    const double t = i++ / 60.0;
    const PulseSample beat = beatPulse(true, t);
    const double p = 0.4 + 0.0001 * i;
    progress.set(p);
    frame.set({p, beat.pulse, beat.level, t, false});
    cairo_save(cr);
    cairo_translate(cr, 0, kBarContainerTop);
    split.paint(cr, box);
    cairo_restore(cr);
    line.paint(cr, {kWidth, kBarOverlay + 12});
    cairo_surface_flush(target.surface.get());
  }
}
BENCHMARK(BM_BarTick_SplitFillLineCar)->Unit(benchmark::kMicrosecond);

class Summary : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      times.emplace_back(r.benchmark_name(), r.GetAdjustedCPUTime() / 1000);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::vector<std::pair<std::string, double>> times;  // ms (CPU)
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  benchmark::Shutdown();
  double reference = 0, tick = 0;
  for (const auto& [name, ms] : summary.times) {
    if (name.find("Reference") != std::string::npos) reference = ms;
    if (name.find("BarTick") != std::string::npos) tick = ms;
  }
  const bool met = tick < 0.5;
  std::printf("\n%-32s %10s %10s %8s\n", "1264-wide bar", "ms", "x copy", "goal");
  std::printf("%-32s %10.3f %10s %8s\n", "copy of a finished bar frame", reference, "1.0", "-");
  std::printf("%-32s %10.3f %10.1f %8s\n", "tick: split fill, line, car", tick,
              reference > 0 ? tick / reference : 0.0, met ? "<0.5 ms" : "MISSED");
  return met ? 0 : 1;
}
