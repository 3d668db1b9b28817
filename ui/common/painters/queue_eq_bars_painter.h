#pragma once
// The three bouncing bars that mark the current track's row in the queue
// (a 16 × 14 px box): 3 px wide, standing on the bottom edge; 5 px high
// while paused.

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/rendering/render_effects.h"

namespace zevo::ui {

class QueueEqBarsPainter : public kit::Painter {
 public:
  // `phase` (0..1, one cycle in 1.1 s) must outlive the painter.
  QueueEqBarsPainter(bool playing, kit::Color colour, const kit::ValueNotifier<double>* phase)
      : playing_(playing), colour_(colour), phase_(phase) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return phase_; }

  // Height of bar j (0..2) at `phase`.
  static double barHeight(int j, bool playing, double phase);

 private:
  bool playing_;
  kit::Color colour_;
  const kit::ValueNotifier<double>* phase_;
};

}  // namespace zevo::ui
