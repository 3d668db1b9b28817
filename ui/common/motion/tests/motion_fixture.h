#pragma once
// A root driven by the virtual clock: frame(ms) moves the clock (which the
// page-switch stopwatch reads) and the frame time together, then builds, lays
// out and paints. The shown view sits under the quality scope, the platform
// flag and a ticker scope the test sets. Goldens are contact sheets: frames
// side by side in one PNG.

#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/motion_gate.h"
#include "ui/common/motion/page_switch_timing.h"

namespace zevo::ui::motion_testing {

using std::chrono::milliseconds;

template <typename N>
N* findNode(kit::RenderNode* n) {
  if (auto* hit = dynamic_cast<N*>(n)) return hit;
  for (auto& c : n->children())
    if (auto* hit = findNode<N>(c.get())) return hit;
  return nullptr;
}

class MotionHarness {
 public:
  explicit MotionHarness(kit::Size size = {200, 120}) : size_(size), override_(clock_) {
    PageSwitchTiming::resetForTest();
  }
  ~MotionHarness() { PageSwitchTiming::resetForTest(); }

  kit::AnimationQuality quality = kit::AnimationQuality::smooth;
  bool tickers = true;

  // Shows `v` (again) under the current quality and ticker settings, at the
  // current time.
  void show(kit::ViewPtr v) {
    shown_ = v;
    root_.setView(animationQualityScope(
        quality, kit::tickerMode(tickers, kit::align(kit::Alignment::topLeft(), v))));
    frame(0);
  }
  // Re-applies quality and tickers around the last view.
  void rescope() { show(shown_); }
  void setPlatformDisabled(bool on) { root_.setDisableAnimations(on); }

  // Moves time by `ms` and renders a frame.
  void frame(double ms) {
    const auto by = std::chrono::microseconds(std::int64_t(ms * 1000));
    clock_.advance(by);
    now_ += by;
    root_.beginFrame(now_);
    render();
  }
  // Advances to an absolute time since the harness started.
  void at(double ms) { frame(ms - nowMs()); }
  double nowMs() const { return double(now_.count()) / 1000; }
  // Frames every 8 ms until `ms` has passed.
  void run(double ms) {
    for (double t = 0; t < ms; t += 8) frame(std::min(8.0, ms - t));
  }

  kit::CairoSurface render() {
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root_.render(cr.get(), size_);
    return img;
  }
  bool needsFrame() const { return root_.needsFrame(); }
  kit::UiRoot& root() { return root_; }
  kit::RenderNode* renderRoot() { return root_.renderRoot(); }
  kit::Size size() const { return size_; }

 private:
  kit::Size size_;
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  kit::UiRoot root_;
  kit::ViewPtr shown_;
  kit::FrameTime now_{1000000};
};

// Shows a page under a new key and runs to the frame its fade starts on:
// `show` builds at once and its frame builds the page held back, the next
// paints it ahead and the one after shows it.
inline void switchTo(MotionHarness& h, kit::ViewPtr page) {
  h.show(std::move(page));
  h.frame(0);
  h.frame(0);
}

// Frames laid left to right with a 4 px gap on a neutral ground.
class ContactSheet {
 public:
  ContactSheet(kit::Size frame, int count)
      : frame_(frame),
        sheet_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int((frame.width + 4) * count + 4),
                                          int(frame.height + 8))),
        cr_(cairo_create(sheet_.get())) {
    cairo_set_source_rgb(cr_.get(), 0.5, 0.5, 0.5);
    cairo_paint(cr_.get());
  }
  void add(const kit::CairoSurface& img) {
    cairo_set_source_surface(cr_.get(), img.get(), 4 + n_ * (frame_.width + 4), 4);
    cairo_paint(cr_.get());
    ++n_;
  }
  ::testing::AssertionResult matches(const std::string& name) {
    cairo_surface_flush(sheet_.get());
    const auto golden =
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/common/motion/tests/golden" / (name + ".png");
    return zevo::test::matches_golden(sheet_.get(), golden, tmp_.path(), {24, 40, {}});
  }

 private:
  kit::Size frame_;
  kit::CairoSurface sheet_;
  kit::CairoContext cr_;
  int n_ = 0;
  zevo::test::TempDir tmp_;
};

// Frames of `h` at each time (ms from now, ascending) against the golden
// contact sheet `name`.
inline ::testing::AssertionResult framesMatchGolden(MotionHarness& h,
                                                    const std::vector<double>& times,
                                                    const std::string& name) {
  ContactSheet sheet(h.size(), int(times.size()));
  double last = 0;
  for (double t : times) {
    h.frame(t - last);
    last = t;
    sheet.add(h.render());
  }
  return sheet.matches(name);
}

// A stateful view that counts how often its state was created.
class CountingBox : public kit::StatefulView {
 public:
  CountingBox(int* c, kit::ViewPtr v) : created(c), content(std::move(v)) {}
  int* created;
  kit::ViewPtr content;
  class S : public kit::State<CountingBox> {
   public:
    void initState() override { ++*view().created; }
    kit::ViewPtr build(kit::BuildContext&) override { return view().content; }
  };
  std::unique_ptr<kit::StateBase> createState() const override { return std::make_unique<S>(); }
};

// A page of `size`: a dark band over a coloured body, so a slide shows.
inline kit::ViewPtr bandedPage(kit::Color body, kit::Size size, int* created = nullptr) {
  static int ignored = 0;
  kit::ViewPtr v = kit::sizedBox(
      size.width, size.height,
      kit::column({kit::sizedBox(std::nullopt, 18, kit::colored(kit::Color::fromARGB(0xFF202028))),
                   kit::expanded(kit::colored(body))},
                  {.crossAxisAlignment = kit::CrossAxisAlignment::stretch}));
  return std::make_shared<CountingBox>(created ? created : &ignored, v);
}

}  // namespace zevo::ui::motion_testing
