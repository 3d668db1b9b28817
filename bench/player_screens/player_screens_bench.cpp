// A position tick of the 1264-wide desktop player bar: what repaints is the
// split fill under the content (the bar's box, 1264 × 92) and the progress
// layer with the car companion riding the line (1264 × 56), each with its
// new progress and beat. Reference: copying a finished bar frame of the
// same size (1264 × 130) in the same run. Goal: a tick under 0.5 ms.
//
// Also counted, on a virtual clock with frames driven the way the host
// drives them: the frames the mounted bar asks for in the 5 s after its
// beat has decayed with playback paused and the car companion on, in the
// smooth quality (display frames) and the reduced one (periodic ticks).
// Goal: 0 frames.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/settings_store.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/painters/progress_companion_painter.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/desktop_player_bar.h"
#include "ui/player_screens/player_bar_rules.h"
#include "ui/shell/frame/app_theme_scope.h"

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

// The bar over a real controller on the scripted engine, on a virtual
// clock; frames come as the host gives them: one per 1/60 s while the root
// needs one.
struct PausedBar {
  GMainContext* context = g_main_context_new();
  kit::VirtualClock clock;
  std::optional<kit::ClockOverride> use;
  test::FakeAudioEngine engine;
  test::FakeServices services;
  std::optional<PlayerController> controller;
  MemorySettings settings;
  std::optional<DesktopNavState> nav;
  kit::UiRoot root;
  Surface target{int(kWidth), 130};
  std::int64_t frameUs = 1'000'000;

  explicit PausedBar(kit::AnimationQuality quality) {
    kit::set_main_context(context);
    use.emplace(clock);
    controller.emplace(engine, services);
    nav.emplace(settings);
    auto& animations = kit::AnimationClock::instance();
    animations.configure(quality);
    animations.setScheduler(&root.scheduler());
    uiPreferences().animationQuality.set(quality);
    uiPreferences().progressBarCompanion.set(ProgressBarCompanion::car);
    run(controller->init());
    installPlayerController(&*controller);
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    root.setView(
        provideAppTheme(theme, kit::colored(kit::Color::fromARGB(theme.theme.colors.surface.argb),
                                            desktopPlayerBar({.nav = &*nav, .openRoom = [] {}}))));
    step();
  }
  ~PausedBar() {
    root.setView(kit::sizedBox(0.0, 0.0));
    step();
    installPlayerController(nullptr);
    uiPreferences().progressBarCompanion.set(ProgressBarCompanion::none);
    kit::AnimationClock::instance().setScheduler(nullptr);
    controller.reset();
    kit::drain_main_context();
    use.reset();
    kit::set_main_context(nullptr);
    g_main_context_unref(context);
  }
  template <class T>
  void run(kit::Task<T> task) {
    auto f = kit::start(std::move(task));
    for (int i = 0; i < 100000 && !f.ready(); ++i) {
      clock.settle();
      if (!f.ready()) clock.advance(1ms);
    }
  }
  // 1/60 s of the clock; true when a frame was drawn.
  bool step() {
    clock.advance(std::chrono::microseconds(16'667));
    clock.settle();
    frameUs += 16'667;
    if (!root.needsFrame()) return false;
    root.beginFrame(kit::FrameTime(frameUs));
    root.render(target.cr.get(), {kWidth, 130});
    return true;
  }
};

struct PausedFigures {
  int framesPlaying = 0;  // in the last second of playing
  double decayMs = -1;    // from the pause to the beat's ticker stopping
  int framesAfter = -1;
};

PausedFigures pausedFrames(kit::AnimationQuality quality) {
  PausedBar bar(quality);
  bar.run(bar.controller->playQueue(test::tracks(2, 200), 0));
  PausedFigures out;
  for (int i = 0; i < 120; ++i) {  // two seconds of playing
    const bool drawn = bar.step();
    if (i >= 60 && drawn) ++out.framesPlaying;
  }
  bar.run(bar.controller->pause());
  const auto& animations = kit::AnimationClock::instance();
  for (int i = 1; i <= 600; ++i) {
    bar.step();
    if (!animations.timerInterval() && !animations.framePending() && !bar.root.needsFrame()) {
      out.decayMs = i * 16.667;
      break;
    }
  }
  if (out.decayMs < 0) return out;
  out.framesAfter = 0;
  for (int i = 0; i < 300; ++i) out.framesAfter += bar.step() ? 1 : 0;
  return out;
}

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
  const PausedFigures smooth = pausedFrames(kit::AnimationQuality::smooth);
  const PausedFigures reduced = pausedFrames(kit::AnimationQuality::reduced);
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
  std::printf("\n%-44s %8s %10s %8s %8s\n", "paused, car companion", "playing", "decay ms",
              "frames", "goal");
  bool idle = true;
  for (const auto& [name, f] : {std::pair{"smooth: frames in 5 s after the decay", smooth},
                                std::pair{"reduced: frames in 5 s after the decay", reduced}}) {
    const bool ok = f.framesAfter == 0;
    idle = idle && ok;
    std::printf("%-44s %8d %10.0f %8d %8s\n", name, f.framesPlaying, f.decayMs, f.framesAfter,
                ok ? "0" : "MISSED");
  }
  return met && idle ? 0 : 1;
}
