// The side panel's queue and the full-screen player over a real controller
// on a scripted engine: one scroll frame of the queue panel (340 × 700) with
// the controller's largest loaded window, and one frame of the full-screen
// player at 1920 × 1080 while it plays (the seek bar's wave moving). The
// reference is copying a finished frame of the same size in the same run.
// Goals: the scroll frame under 4 ms, the player frame under 8 ms.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/async/main_context.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/settings_store.h"
#include "ui/base/theme/app_scheme.h"
#include "ui/player/tests/fake_audio_engine.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/full_player/full_screen_player.h"
#include "ui/player_screens/side_panel/side_panel.h"
#include "ui/shell/frame/app_theme_scope.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

namespace {

// Needs "obsidian_violet" to be an existing preset, because the lookup result is dereferenced
// straight away; the same id goes into presetId so that the scheme and the id agree.
ThemeContext violet() {
  ThemeContext ctx;
  const ThemePreset* p = findThemePreset("obsidian_violet");
  ctx.theme = appThemeFromScheme(presetScheme(*p));
  ctx.presetId = "obsidian_violet";
  return ctx;
}

// The controller, its engine and a track list played on the main context.
struct Player {
  GMainContext* context = g_main_context_new();
  // The engine and services are declared before the controller, which is built from them, so they
  // are also destroyed after it.
  test::FakeAudioEngine engine;
  test::FakeServices services;
  PlayerController controller{engine, services};
  Player() {
    kit::set_main_context(context);
    run(controller.init());
    std::vector<Track> list;
    // The second argument cycles from 180 to 299, so neighbouring tracks differ: i = 119 gives 299
    // and i = 120 gives 180 again.
    for (int i = 0; i < 1000; ++i)
      list.push_back(test::track("b" + std::to_string(i), 180 + i % 120));
    run(controller.playQueue(list, 0));
    // Every queued track that fits joins the loaded window.
    for (int i = 0; i < 40; ++i) run(controller.skipNext());
    installPlayerController(&controller);
  }
  // The body runs before the members are destroyed, so the installed pointer is cleared while the
  // controller still exists.
  ~Player() {
    installPlayerController(nullptr);
    kit::set_main_context(nullptr);
  }
  // Starts the task and turns the main context by hand until the task is ready. FALSE makes each
  // turn return at once when nothing is pending, and the cap of 100000 turns ends the wait for a
  // task that never becomes ready.
  void run(kit::Task<void> t) {
    auto f = kit::start(std::move(t));
    for (int i = 0; i < 100000 && !f.ready(); ++i) g_main_context_iteration(context, FALSE);
  }
};

struct Frame {
  // The surface must stay above the context: members are initialised in declaration order and cr
  // is created from the surface.
  kit::CairoSurface surface;
  kit::CairoContext cr;
  Frame(int w, int h)
      : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
        cr(cairo_create(surface.get())) {}
};

// Times only the copy, since the source frame is painted once before the loop. Its alpha is 1, so
// painting it over the target replaces every pixel.
void copyFrame(benchmark::State& state, int w, int h) {
  Frame finished{w, h}, target{w, h};
  cairo_set_source_rgba(finished.cr.get(), 0.1, 0.1, 0.14, 1);
  cairo_paint(finished.cr.get());
  for (auto _ : state) {
    cairo_set_source_surface(target.cr.get(), finished.surface.get(), 0, 0);
    cairo_paint(target.cr.get());
    cairo_surface_flush(target.surface.get());
  }
}

void BM_Reference_CopyPanelFrame(benchmark::State& state) {
  copyFrame(state, 340, 700);
}
BENCHMARK(BM_Reference_CopyPanelFrame)->Unit(benchmark::kMicrosecond);

void BM_QueuePanelScrollFrame(benchmark::State& state) {
  Player player;
  MemorySettings settings;
  DesktopNavState nav(settings);
  nav.sideMode = DesktopSideMode::queue;
  kit::UiRoot root;
  const kit::Size size{340, 700};
  root.setView(provideAppTheme(violet(), sidePanel(nav)));
  Frame target{340, 700};
  std::int64_t now = 1'000'000;
  // The first build and paint happen here, outside the timed loop, so the figures cover scroll
  // frames alone.
  root.beginFrame(kit::FrameTime(now));
  root.render(target.cr.get(), size);
  // Reported beside the time, to show how many tracks the measured list really held.
  state.counters["loaded"] = double(player.controller.loadedWindow().size());
  int i = 0;
  for (auto _ : state) {
    // A wheel step over the list, then the frame it asks for.
    kit::PointerEvent e;
    e.phase = kit::PointerPhase::scroll;
    e.kind = kit::PointerDeviceKind::mouse;
    e.position = {170, 400};
    // Twenty steps of +40 and then twenty of -40: i = 0 to 19 adds up to 800, and i = 20 to 39
    // takes it back. The list keeps moving however many iterations the library chooses.
    e.scrollDelta = {0, (i++ / 20) % 2 ? -40.0 : 40.0};
    root.dispatch(e);
    root.beginFrame(kit::FrameTime(now += 16'667));
    root.render(target.cr.get(), size);
    cairo_surface_flush(target.surface.get());
  }
  // Takes the panel out of the root while the player, settings and nav it was built over are still
  // alive.
  root.setView(kit::sizedBox(0, 0));
  root.render(target.cr.get(), size);
}
BENCHMARK(BM_QueuePanelScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_Reference_CopyPlayerFrame(benchmark::State& state) {
  copyFrame(state, 1920, 1080);
}
BENCHMARK(BM_Reference_CopyPlayerFrame)->Unit(benchmark::kMicrosecond);

void BM_FullPlayerFrame(benchmark::State& state) {
  Player player;
  kit::UiRoot root;
  const kit::Size size{1920, 1080};
  // Set when the navigator builds its page, so a frame has to run before home is dereferenced to
  // open the player.
  kit::BuildContext* home = nullptr;
  root.setView(
      provideAppTheme(violet(), kit::navigator([&home](kit::BuildContext& ctx) -> kit::ViewPtr {
                        home = &ctx;
                        return kit::colored(kit::Color::fromARGB(0xFF202030));
                      })));
  Frame target{1920, 1080};
  std::int64_t now = 1'000'000;
  root.beginFrame(kit::FrameTime(now));
  root.render(target.cr.get(), size);
  openFullScreenPlayer(*home);
  // 40 frames of 16.667 ms come to about 667 ms on the frame clock.
  for (int i = 0; i < 40; ++i) {  // past the 420 ms entrance
    root.beginFrame(kit::FrameTime(now += 16'667));
    root.render(target.cr.get(), size);
  }
  // Frame time moves 1/60 s per iteration whatever the paint costs, so a slow machine sees the
  // same animation steps as a fast one.
  for (auto _ : state) {
    root.beginFrame(kit::FrameTime(now += 16'667));
    root.render(target.cr.get(), size);
    cairo_surface_flush(target.surface.get());
  }
  root.setView(kit::sizedBox(0, 0));
  root.render(target.cr.get(), size);
}
BENCHMARK(BM_FullPlayerFrame)->Unit(benchmark::kMicrosecond);

class Summary : public benchmark::ConsoleReporter {
 public:
  // Collects the times that main judges, then hands the runs on so the usual console table still
  // appears. Failed runs and aggregates other than the median are left out.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
      // The adjusted time is in the benchmark's own unit. Every benchmark here is registered in
      // microseconds, so 3200 becomes 3.2 ms; one registered in another unit would be scaled
      // wrongly.
      times.emplace_back(r.benchmark_name(), r.GetAdjustedRealTime() / 1000);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::vector<std::pair<std::string, double>> times;  // ms (wall)
};

// Matches on part of the name, as the reported names carry the BM_ prefix, and returns the first
// hit. The result is 0 when no run matches, for example when a filter left the benchmark out,
// which is why main checks the copy time before dividing by it.
double timeOf(const Summary& s, const std::string& name) {
  for (const auto& [n, ms] : s.times)
    if (n.find(name) != std::string::npos) return ms;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has already removed the flags it knows, so whatever remains is an error and ends
  // the program before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Summary summary;
  benchmark::RunSpecifiedBenchmarks(&summary);
  benchmark::Shutdown();
  const double panelCopy = timeOf(summary, "CopyPanelFrame"),
               scroll = timeOf(summary, "QueuePanelScrollFrame");
  const double playerCopy = timeOf(summary, "CopyPlayerFrame"),
               player = timeOf(summary, "FullPlayerFrame");
  const bool scrollMet = scroll < 4, playerMet = player < 8;
  std::printf("\n%-40s %10s %10s %8s\n", "player views", "ms", "x copy", "goal");
  std::printf("%-40s %10.3f %10.1f %8s\n", "queue panel scroll frame 340x700", scroll,
              panelCopy > 0 ? scroll / panelCopy : 0.0, scrollMet ? "<4 ms" : "MISSED");
  std::printf("%-40s %10.3f %10.1f %8s\n", "full-screen player frame 1920x1080", player,
              playerCopy > 0 ? player / playerCopy : 0.0, playerMet ? "<8 ms" : "MISSED");
  return scrollMet && playerMet ? 0 : 1;
}
