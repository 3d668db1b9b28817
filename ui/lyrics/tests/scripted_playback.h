/*
 * Lets a test decide each moment a lyrics view sees, and compares the frames it draws as one
 * picture. Moving the scripted position calls the listeners before the call returns, while a seek
 * is only recorded and does not move the position. The sheet is given its frame size and count
 * first, then the frames from left to right, and is matched once at the end.
 */
#pragma once
// What the lyrics view tests share: a scripted player (position, duration,
// track, seeks, the position stream), a karaoke text with merged, blank and
// two-part lines, and golden contact sheets of several frames.

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/png_compare.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "ui/lyrics/lyrics_playback.h"

namespace zevo::ui::testing {

class ScriptedPlayback final : public LyricsPlayback {
 public:
  double position = 0;
  std::optional<double> duration = 200;
  std::optional<core::Track> track;
  std::vector<std::int64_t> seeks;
  double positionSec() const override { return position; }
  std::optional<double> durationSec() const override { return duration; }
  std::optional<core::Track> currentTrack() const override { return track; }
  kit::Task<void> seekMs(std::int64_t ms) override {
    seeks.push_back(ms);
    co_return;
  }
  // Ids are not reused, so a late cancel cannot remove another listener. The cancel function holds
  // this, so the playback must outlive its subscriptions.
  kit::Subscription onPosition(std::function<void(double)> fn) override {
    const int id = next_++;
    positionFns_[id] = std::move(fn);
    return kit::Subscription([this, id] { positionFns_.erase(id); });
  }
  // Changes to duration are not announced; a view sees a new value when it next asks for it.
  kit::Subscription onDuration(std::function<void(std::optional<double>)>) override { return {}; }
  void moveTo(double p) {
    position = p;
    // The copy lets a listener subscribe or cancel during the loop without breaking the iteration.
    auto fns = positionFns_;
    for (auto& [id, fn] : fns) fn(p);
  }

 private:
  int next_ = 0;
  std::map<int, std::function<void(double)>> positionFns_;
};

inline core::Lyrics karaokeLyrics() {
  // The first two lines are 20 ms apart, inside the 40 ms in which normalizeSyncedLines merges.
  std::vector<core::LrcLine> lines{{10.0, "Где-то далеко горит огонь"},
                                   {10.02, "Somewhere far a fire burns"},
                                   {14.0, "И тишина над рекой"},
                                   {18.0, ""},
                                   {21.0, "Мы идём домой\nWe are walking home"},
                                   {25.0, "Под светом звёзд"},
                                   {29.0, "Навсегда"}};
  std::string plain;
  for (const auto& l : lines) plain += l.text + "\n";
  return core::Lyrics{plain, lines, false};
}

// Frames side by side on a neutral ground, compared with one golden of
// ui/lyrics/tests/golden.
class LyricsSheet {
 public:
  LyricsSheet(kit::Size frame, int count)
      : frame_(frame),
        img_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int((frame.width + 4) * count + 4),
                                        int(frame.height + 8))),
        cr_(cairo_create(img_.get())) {
    cairo_set_source_rgb(cr_.get(), 0.5, 0.5, 0.5);
    cairo_paint(cr_.get());
  }
  void add(const kit::CairoSurface& s) {
    // For frames 100 wide the first stands at x = 4 and the second at 4 + 104 = 108.
    cairo_set_source_surface(cr_.get(), s.get(), 4 + n_++ * (frame_.width + 4), 4);
    cairo_paint(cr_.get());
  }
  ::testing::AssertionResult matches(const std::string& name, const std::filesystem::path& out) {
    cairo_surface_flush(img_.get());
    return zevo::test::matches_golden(
        img_.get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/lyrics/tests/golden" / (name + ".png"), out,
        {24, 40, {}});
  }

 private:
  kit::Size frame_;
  // Declared before cr_, which is created from it in the initializer list.
  kit::CairoSurface img_;
  kit::CairoContext cr_;
  int n_ = 0;
};

}  // namespace zevo::ui::testing
