/*
 * Draws the wave line, the bars and the ring from a size, a few settings and a phase. Each painter
 * keeps its arithmetic in static functions that need no Cairo context; paint passes them the
 * notifier's current value and strokes or fills what they return. The phase is read only while
 * painting, so shouldRepaint never looks at its value: a tick arrives through the repaint
 * listenable instead. Painting changes no member, so equal inputs give an equal picture.
 */
#include "ui/common/painters/playback_decorations.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ui/animation/curves.h"
#include "ui/base/theme/safe_clamp.h"
#include "ui/common/painters/paint_shapes.h"
#include "ui/common/painters/painter_math.h"

namespace zevo::ui {
namespace {

using paint_shapes::kTau;

void source(cairo_t* cr, kit::Color c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

double phaseOf(const kit::ValueNotifier<double>* phase) {
  return phase ? finiteOrZero(phase->value()) : 0.0;
}

}  // namespace

// ---- wave progress

double WaveProgressPainter::waveOffset(double t, double e, double phase) {
  // The nearer end of the wave sets the fade. At t = 5 of a long wave u is 0.5 and s is 0.5, so
  // the swing is 1.6 px instead of 3.2; a wave shorter than 20 px never reaches the full swing.
  const double u = safeClamp(std::min(t, e - t) / 10, 0.0, 1.0);
  const double s = u * u * (3 - 2 * u);  // fades in and out over 10 px
  // One wavelength is 26 px and a phase step of 1 is one whole turn, so a phase that wraps from 1
  // to 0 makes no jump. A rising phase moves the crests to the left.
  return s * 3.2 * std::sin(kTau * (t / 26 + phase));
}

WaveProgressLayout WaveProgressPainter::layout(double progress, kit::Size size,
                                               std::optional<BestMoment> best, bool dragging) {
  const double W = size.width, m = size.height / 2;
  const double x = safeClamp(finiteOrZero(progress) * W, 0.0, W);
  WaveProgressLayout out;
  // The line leaves 6.5 px free on each side of the position for the thumb. With W = 200 and
  // progress 0.5 the wave ends at 93.5 and the straight part starts at 106.5.
  if (const double e = x - 6.5; e > 1.5) out.waveEnd = e;
  auto segment = [&out](double x0, double x1, WaveProgressLayout::Kind kind) {
    if (x1 - x0 >= 1.5) out.segments.push_back({x0, x1, kind});
  };
  using Kind = WaveProgressLayout::Kind;
  const double s0 = x + 6.5;
  if (W - s0 >= 1.5) {
    bool shown = false;
    if (best) {
      // The moment is cut at s0, so its accent shrinks as playback passes through it. Once less
      // than 3 px remain, `shown` stays false and one plain segment covers the whole rest.
      const double b0 = std::max(s0, safeClamp(finiteOrZero(best->start) * W, 0.0, W));
      const double b1 = std::min(W, safeClamp(finiteOrZero(best->end) * W, 0.0, W));
      if (b1 - b0 >= 3) {
        shown = true;
        // With W = 200, s0 = 106.5 and a moment of 0.6 to 0.8, the segments are 106.5 to 116.5,
        // 120 to 160 and 163.5 to 200.
        if (b0 - 3.5 - s0 >= 2) segment(s0, b0 - 3.5, Kind::rest);
        segment(b0, b1, Kind::best);
        if (W - (b1 + 3.5) >= 2) segment(b1 + 3.5, W, Kind::rest);
      }
    }
    if (!shown) segment(s0, W, Kind::rest);
  }
  const double w = dragging ? 5.5 : 4, h = dragging ? 24 : 20;
  // The pill stays inside the box at both ends: at progress 0 its centre is 2, not 0. The inner
  // max keeps the bounds in order when the box is narrower than the pill.
  const double cx = safeClamp(x, w / 2, std::max(w / 2, W - w / 2));
  out.thumb = {cx - w / 2, m - h / 2, cx + w / 2, m + h / 2};
  return out;
}

void WaveProgressPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  const double m = size.height / 2;
  const double a = in_.animate ? phaseOf(in_.phase) : 0.0;
  const WaveProgressLayout l = layout(in_.progress, size, in_.best, in_.dragging);
  cairo_save(cr);
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (l.waveEnd) {
    const double e = *l.waveEnd;
    cairo_move_to(cr, 0, m);
    for (int k = 1; 1.5 * k < e; ++k) {
      const double t = 1.5 * k;
      cairo_line_to(cr, t, m + waveOffset(t, e, a));
    }
    // The offset is 0 at both ends, so the last point on the centre line joins the samples without
    // a step.
    cairo_line_to(cr, e, m);
    source(cr, in_.played);
    cairo_stroke(cr);
  }
  for (const WaveProgressLayout::Segment& s : l.segments) {
    cairo_move_to(cr, s.x0, m);
    cairo_line_to(cr, s.x1, m);
    source(cr, s.kind == WaveProgressLayout::Kind::best ? in_.segment : in_.rest);
    cairo_stroke(cr);
  }
  paint_shapes::rrect(cr, l.thumb.left, l.thumb.top, l.thumb.right, l.thumb.bottom, 999);
  source(cr, in_.played);
  cairo_fill(cr);
  cairo_restore(cr);
}

bool WaveProgressPainter::shouldRepaint(const kit::Painter& old) const {
  const Inputs& o = static_cast<const WaveProgressPainter&>(old).in_;
  return !kit::sameNumber(o.progress, in_.progress) || o.animate != in_.animate ||
         o.dragging != in_.dragging || o.phase != in_.phase || o.best != in_.best ||
         !(o.played == in_.played) || !(o.rest == in_.rest) || !(o.segment == in_.segment);
}

// ---- now-playing bars

double NowPlayingBarsPainter::level(int j, bool playing, double phase) {
  static constexpr double kShift[3] = {0.0, 2.1, 4.2}, kStill[3] = {0.35, 0.65, 0.42};
  if (j < 0 || j > 2) return 0;
  if (!playing) return kStill[j];
  // The sine is mapped to 0..1 and then to 0.3..1; bar 0 at phase 0 gives 0.65.
  return (std::sin(kShift[j] + kTau * finiteOrZero(phase)) * 0.5 + 0.5) * 0.7 + 0.3;
}

void NowPlayingBarsPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  const double H = size.height, phase = phaseOf(phase_);
  cairo_save(cr);
  for (int j = 0; j < 3; ++j) {
    // Bars are 3.2 wide and 5.7 apart, so the last one ends at 14.6.
    const double x = 5.7 * j;
    paint_shapes::rrect(cr, x, H - level(j, playing_, phase) * H, x + 3.2, H, 2);
  }
  cairo_set_source_rgba(cr, 1, 1, 1, 1);
  cairo_fill(cr);
  cairo_restore(cr);
}

bool NowPlayingBarsPainter::shouldRepaint(const kit::Painter& old) const {
  const auto& o = static_cast<const NowPlayingBarsPainter&>(old);
  return o.playing_ != playing_ || o.phase_ != phase_;
}

// ---- pulse ring

PulseRingPainter::Ring PulseRingPainter::ring(double phase, double size, double radius) {
  static const kit::Cubic easeOut(0, 0, 0.58, 1);
  // One ring lasts 1 / 0.35, about 2.86 units of phase.
  const double p = easeOut.transform(paint_shapes::frac(0.35 * finiteOrZero(phase)));
  const double alpha = safeClamp((1 - p) * 0.52, 0.0, 0.52);
  // The growth g runs from 2 to 12 px, so a size of 40 gives sides from 42 to 52.
  const double g = 10 * p + 2;
  return {finiteOrZero(size) + g, finiteOrZero(radius) + 0.35 * g, alpha, alpha > 0.01};
}

void PulseRingPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  const Ring r = ring(phaseOf(phase_), size_, radius_);
  if (!r.drawn || !(r.side > 0)) return;
  const double cx = size.width / 2, cy = size.height / 2;
  cairo_save(cr);
  // The ring is centred on the box, but its side comes from size_, so it may reach outside the
  // box.
  paint_shapes::rrect(cr, cx - r.side / 2, cy - r.side / 2, cx + r.side / 2, cy + r.side / 2,
                      r.radius);
  cairo_set_line_width(cr, 1.6);
  source(cr, colour_.withOpacity(r.alpha), 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

bool PulseRingPainter::shouldRepaint(const kit::Painter& old) const {
  const auto& o = static_cast<const PulseRingPainter&>(old);
  return !(o.colour_ == colour_) || !kit::sameNumber(o.size_, size_) ||
         !kit::sameNumber(o.radius_, radius_);
}

}  // namespace zevo::ui
