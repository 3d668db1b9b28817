// One frame of the synced side panel at 340×820: the player moved to the
// next of 600 lines, so the panel finds the current line (binary search
// over the lines with lead, offset and tempo), rebuilds the two lines whose
// shade changed, follows the line (building what scrolls in) and paints
// what is visible. Reference: the same visible lines painted as plain text after a
// linear scan for the current line, the least a frame of lyrics costs.
// Goal: the panel's frame under 1 ms.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_fonts.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/lyrics/lyrics_fetch.h"
#include "ui/lyrics/lyrics_panel.h"
#include "ui/lyrics/lyrics_playback.h"

using namespace zevo::ui;
namespace kit = zevo::kit;

namespace {

// Drives the real lyrics panel with a fake player and hand-made frame times, painting into a
// memory surface instead of a window. Both cases step through the same generated lines and render
// at the same size, so their times per iteration can be compared. The player and the lyrics cache
// are global state that the panel's case sets up and clears again.
constexpr kit::Size kPanel{340, 820};
constexpr int kLines = 600;

// Stands in for the player: position is set by hand and reported by calling listener directly.
// Only the latest position listener is kept, and the empty Subscription returned does not remove
// it, so it must not be called once the panel is gone. Duration callbacks are dropped because the
// duration never changes.
class BenchPlayback final : public LyricsPlayback {
 public:
  double position = 0;
  std::function<void(double)> listener;
  double positionSec() const override { return position; }
  std::optional<double> durationSec() const override { return 1800; }
  std::optional<zevo::core::Track> currentTrack() const override { return std::nullopt; }
  kit::Task<void> seekMs(std::int64_t) override { co_return; }
  kit::Subscription onPosition(std::function<void(double)> fn) override {
    listener = std::move(fn);
    return {};
  }
  kit::Subscription onDuration(std::function<void(std::optional<double>)>) override { return {}; }
};

// Line i starts at 3 * i seconds, so the last, 599, starts at 1797 and ends with the 1800 s track.
std::vector<zevo::core::LrcLine> lines() {
  std::vector<zevo::core::LrcLine> out;
  for (int i = 0; i < kLines; ++i)
    out.push_back({3.0 * i, "Строка номер " + std::to_string(i) + " о свете над рекой"});
  return out;
}

zevo::core::Track track() {
  return {"bench", "600", "Six Hundred", "Lines", std::nullopt, 1800, ""};
}

void SyncedPanelFrame(benchmark::State& state) {
  kit::VirtualClock clock;
  kit::ClockOverride use(clock);
  BenchPlayback player;
  installLyricsPlayback(&player);
  // The key is made from the same track() the panel gets below; the two must stay equal for the
  // stored answer to belong to it.
  rememberLyrics(trackMatchKey(track()),
                 LyricsAnswer{LyricsResult{"", lines(), false, std::nullopt, std::string("lrclib"),
                                           false, true},
                              std::string("LRCLIB")},
                 0);
  kit::UiRoot root;
  root.setView(animationQualityScope(
      kit::AnimationQuality::off,
      kit::navigator([](kit::BuildContext&) { return lyricsPanel(track(), false); })));
  kit::CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kPanel.width), int(kPanel.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  kit::FrameTime now{1000000};
  // The first build and full paint happen here, outside the timed loop, which then measures only
  // steps from line to line.
  root.beginFrame(now);
  root.render(cr.get(), kPanel);
  int line = 0;
  for (auto _ : state) {
    line = (line + 1) % kLines;
    player.position = 3.0 * line + 0.5;
    if (player.listener) player.listener(player.position);
    now += std::chrono::microseconds(16667);
    root.beginFrame(now);
    root.render(cr.get(), kPanel);
  }
  // Google Benchmark may call this function several times. The installed pointer must be cleared
  // before player goes out of scope, and the emptied caches let the next call start afresh.
  installLyricsPlayback(nullptr);
  resetLyricsCaches();
}

void PlainLinesAfterLinearScan(benchmark::State& state) {
  const auto ls = lines();
  kit::UiRoot root;
  kit::CairoSurface img(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kPanel.width), int(kPanel.height)));
  kit::CairoContext cr(cairo_create(img.get()));
  kit::FrameTime now{1000000};
  int line = 0;
  for (auto _ : state) {
    line = (line + 1) % kLines;
    const double t = 3.0 * line + 0.5;
    int current = -1;
    for (int i = 0; i < kLines; ++i)
      if (ls[size_t(i)].time_sec <= t) current = i;
    kit::Children visible;
    for (int i = std::max(0, current - 6); i < std::min(kLines, current + 14); ++i) {
      kit::TextStyle s;
      s.size = 18;
      s.weight = i == current ? 800 : 700;
      visible.push_back(kit::padding(6, kit::text(ls[size_t(i)].text, s)));
    }
    root.setView(kit::column(std::move(visible)));
    now += std::chrono::microseconds(16667);
    root.beginFrame(now);
    root.render(cr.get(), kPanel);
  }
}

}  // namespace

BENCHMARK(PlainLinesAfterLinearScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(SyncedPanelFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  // Fonts are registered before a benchmark runs, so that both cases lay out text with the app's
  // own.
  const std::filesystem::path bin = ZEVO_BIN_DIR;
  registerAppFonts(
      {bin, bin, std::filesystem::path(ZEVO_SOURCE_DIR) / "third_party" / "assets" / "fonts"});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
