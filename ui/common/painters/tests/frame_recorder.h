#pragma once
// Display frames of a test root under a virtual frame clock: each frame
// advances the clock, renders the whole root and keeps the picture, so a
// test can count the frames whose picture changed.

#include <cairo.h>

#include <algorithm>
#include <cstdint>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/ui_root.h"

namespace zevo::ui::testing {

class FrameRecorder {
 public:
  explicit FrameRecorder(kit::Size size) : size_(size) {}

  kit::UiRoot root;  // first: the clock cancels its frame request on it
  kit::AnimationClock clock{&root.scheduler()};

  // One display frame `ms` after the previous one; true when its picture
  // differs from the previous frame's.
  bool frame(double ms = 16.7) {
    now_ += ms;
    root.beginFrame(kit::FrameTime(std::int64_t(now_ * 1000)));
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    {
      kit::CairoContext cr(cairo_create(img.get()));
      root.render(cr.get(), size_);
    }
    cairo_surface_flush(img.get());
    const bool changed = !last_ || !same(last_.get(), img.get());
    last_ = std::move(img);
    return changed;
  }
  // Frames whose picture changed among the next `n`.
  int changedFrames(int n, double ms = 16.7) {
    int c = 0;
    for (int i = 0; i < n; ++i) c += frame(ms) ? 1 : 0;
    return c;
  }
  cairo_surface_t* last() const { return last_.get(); }

 private:
  static bool same(cairo_surface_t* a, cairo_surface_t* b) {
    const int h = cairo_image_surface_get_height(a), stride = cairo_image_surface_get_stride(a);
    return std::equal(cairo_image_surface_get_data(a), cairo_image_surface_get_data(a) + h * stride,
                      cairo_image_surface_get_data(b));
  }
  kit::Size size_;
  kit::CairoSurface last_;
  double now_ = 1000;
};

}  // namespace zevo::ui::testing
