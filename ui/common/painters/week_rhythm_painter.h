#pragma once
// The listening rhythm of one week: seven days as a smooth curve over a soft
// area, two accent waves travelling along it, a pulsing marker on the day
// the host marks and a guide on the day under the pointer.

#include <optional>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/rendering/render_effects.h"

namespace zevo::ui {

// The uniform Catmull-Rom spline through `values` at the fractional index
// x (clamped to 0..n − 1; the end values repeat beyond the ends). It passes
// through every value at whole indices; 0 for an empty list.
double sampleCatmullRom(const std::vector<double>& values, double x);

class WeekRhythmPainter : public kit::Painter {
 public:
  struct Inputs {
    std::vector<double> values;   // one per day in the page's order; fewer than 7 draw nothing
    int today = 0;                // the marked day; outside 0..6 marks none
    std::optional<int> selected;  // the day under the pointer
    // Both must outlive the painter: seconds of chart time, and the wave
    // strength (1 at first, easing towards 1.32).
    const kit::ValueNotifier<double>* phase = nullptr;
    const kit::ValueNotifier<double>* amplitude = nullptr;
    kit::Color accent;  // the theme's primary
    kit::Color rim;     // the theme's surface: the ring around the marked day
  };

  explicit WeekRhythmPainter(Inputs in);
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return &repaint_; }

 private:
  Inputs in_;
  kit::MergedListenable repaint_;
};

}  // namespace zevo::ui
