/*
 * Computes each bar's height from the phase and fills the three bars as one path; phase ticks
 * arrive through the repaint listenable.
 */
#include "ui/common/painters/queue_eq_bars_painter.h"

#include <cairo.h>

#include <cmath>

#include "ui/common/painters/paint_shapes.h"
#include "ui/common/painters/painter_math.h"

namespace zevo::ui {

double QueueEqBarsPainter::barHeight(int j, bool playing, double phase) {
  if (!playing) return 5;
  const double angle = paint_shapes::kTau * finiteOrZero(phase);
  // Heights run from 4 to 13 px, and 1.4 radians between neighbours keep the bars out of step.
  return 4 + 9 * (0.5 + 0.5 * std::sin(1.4 * j + angle));
}

void QueueEqBarsPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  const double phase = phase_ ? phase_->value() : 0;
  cairo_set_source_rgba(cr, colour_.r, colour_.g, colour_.b, colour_.a);
  for (int j = 0; j < 3; ++j) {
    const double r = barHeight(j, playing_, phase);
    // The bars spread over the full width: at 16 px they start at 0, 6.5 and 13.
    const double x = j * ((size.width - 9) / 2 + 3);
    paint_shapes::rrect(cr, x, size.height - r, x + 3, size.height, 1.5);
  }
  cairo_fill(cr);
}

bool QueueEqBarsPainter::shouldRepaint(const kit::Painter& old) const {
  const auto& o = static_cast<const QueueEqBarsPainter&>(old);
  return o.playing_ != playing_ || !(o.colour_ == colour_) || o.phase_ != phase_;
}

}  // namespace zevo::ui
