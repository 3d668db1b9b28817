/*
 * Draws a week of values as a smooth curve with Cairo. The paint method scales the values to the
 * box, samples the spline once into two point arrays, and strokes the baseline, two waves, the
 * filled area, the curve, the day markers and the guide in that order, so later parts cover
 * earlier ones. The waves, area and curve share the sampled points, while the markers ask the same
 * spline for their own height. The phase and amplitude notifiers are read anew at each paint.
 */
#include "ui/common/painters/week_rhythm_painter.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "toolkit/theme/color.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "ui/base/theme/safe_clamp.h"
#include "ui/common/painters/paint_shapes.h"
#include "ui/common/painters/painter_math.h"

namespace zevo::ui {
namespace {

using kit::Color;
using paint_shapes::circle;

constexpr int kSegments = 110;
constexpr double kPi = 3.141592653589793;

// The stroke's alpha and width, the wave's height in pixels at strength 1, and the frequency,
// speed and offset that form the sine's argument in paint().
struct Wave {
  double alpha, amplitude;
  bool turned;  // the accent with its hue turned by +26°
  double frequency, offset, speed, width;
};
constexpr Wave kWaves[2] = {{0.28, 5.2, false, 2.3, 0, 1.85, 1.5},
                            {0.24, 4.2, true, 3.1, 2.1, 2.45, 1.3}};

// The turned colour's alpha does not matter to paint(), since source() sets its own.
Color hueTurned(Color c) {
  const kit::ArgbColor turned = kit::rotateHue(kit::ArgbColor::fromFloats(c.a, c.r, c.g, c.b), 26);
  return Color::fromARGB(turned.argb);
}

void source(cairo_t* cr, Color c, double alpha) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Absent notifiers are left out, so the merged listenable gets no null pointer.
std::vector<const kit::Listenable*> sourcesOf(const WeekRhythmPainter::Inputs& in) {
  std::vector<const kit::Listenable*> v;
  if (in.phase) v.push_back(in.phase);
  if (in.amplitude) v.push_back(in.amplitude);
  return v;
}

}  // namespace

// For values 0, 10, 20, 10 at x = 1.5, i is 1, t is 0.5 and the result is 16.25: between days the
// curve may leave the range of its two neighbours.
double sampleCatmullRom(const std::vector<double>& values, double x) {
  const int n = int(values.size());
  if (n == 0) return 0;
  x = safeClamp(x, 0.0, double(n - 1));
  const int i = std::min(int(std::floor(x)), n - 1);
  const double t = x - i;
  auto at = [&](int k) { return values[size_t(std::clamp(k, 0, n - 1))]; };
  const double p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
  return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
}

// The sources are read from in_, not from the moved-from parameter; this relies on in_ being
// declared before repaint_ in the class.
WeekRhythmPainter::WeekRhythmPainter(Inputs in) : in_(std::move(in)), repaint_(sourcesOf(in_)) {}

void WeekRhythmPainter::paint(cairo_t* cr, kit::Size size) const {
  const double w = size.width, height = size.height;
  // Written as negated comparisons so that a NaN size also returns here.
  if (!(w > 0) || !(height > 0) || in_.values.size() < 7) return;
  const double phase = finiteOrZero(in_.phase ? in_.phase->value() : 0);
  const double amp = finiteOrZero(in_.amplitude ? in_.amplitude->value() : 1);
  // The centre of day j's column: at a width of 700, day 0 sits at 50 and day 6 at 650.
  auto column = [w](int j) { return j * w / 7 + w / 14; };
  const double x0 = column(0), x6 = column(6);
  // Starting at 1 keeps the division below defined for a week of zeros, and lets a week of tiny
  // values stay low instead of filling the box.
  double top = 1;
  for (double v : in_.values) top = std::max(top, finiteOrZero(v));
  const double base = height - 14;
  std::vector<double> h(in_.values.size());
  // In a box 114 high, base is 100 and the largest value rises 84, to y = 16. The spline can
  // overshoot that between days; lift() stops it at y = 13.
  for (size_t i = 0; i < h.size(); ++i) h[i] = finiteOrZero(in_.values[i]) / top * (base - 16);
  // Under 28.5 px of height the upper bound falls below the lower one; the
  // curve then stays on the lower bound.
  auto lift = [&](double x) { return safeClamp(sampleCatmullRom(h, x), 1.5, base - 13); };

  {  // baseline
    kit::CairoPattern g(cairo_pattern_create_linear(x0 - 10, base, x6 + 10, base));
    cairo_pattern_add_color_stop_rgba(g.get(), 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(g.get(), 0.08, 1, 1, 1, 0.09);
    cairo_pattern_add_color_stop_rgba(g.get(), 0.92, 1, 1, 1, 0.09);
    cairo_pattern_add_color_stop_rgba(g.get(), 1, 1, 1, 1, 0);
    cairo_move_to(cr, x0 - 10, base);
    cairo_line_to(cr, x6 + 10, base);
    cairo_set_source(cr, g.get());
    cairo_set_line_width(cr, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
  }

  // Position and spline index advance together, so the curve meets each day at its column's
  // centre: k = 55 gives index 3.0 and the x of day 3.
  std::array<double, kSegments + 1> xs, ys;
  for (int k = 0; k <= kSegments; ++k) {
    xs[k] = x0 + double(k) / kSegments * (x6 - x0);
    ys[k] = base - lift(6.0 * k / kSegments);
  }

  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const Wave& wave : kWaves) {
    for (int k = 0; k <= kSegments; ++k) {
      // phi runs from 0 to π, so the factor sin(phi) pins both ends of a wave to the curve and
      // lets it swing most in the middle. The minimum with base − 1 keeps it above the baseline.
      const double phi = kPi * k / kSegments;
      const double y = std::min(
          base - 1, ys[k] + wave.amplitude *
                                std::sin(wave.frequency * phi - wave.speed * phase + wave.offset) *
                                std::sin(phi) * amp);
      if (k == 0)
        cairo_move_to(cr, xs[k], y);
      else
        cairo_line_to(cr, xs[k], y);
    }
    source(cr, wave.turned ? hueTurned(in_.accent) : in_.accent, wave.alpha);
    cairo_set_line_width(cr, wave.width);
    cairo_stroke(cr);
  }

  {  // area
    cairo_move_to(cr, x0, base);
    for (int k = 0; k <= kSegments; ++k) cairo_line_to(cr, xs[k], ys[k]);
    cairo_line_to(cr, x6, base);
    cairo_close_path(cr);
    // The gradient spans the box, not the curve, so a low curve gets a fainter fill than a high
    // one.
    kit::CairoPattern g(cairo_pattern_create_linear(0, 16, 0, base));
    const Color a = in_.accent;
    cairo_pattern_add_color_stop_rgba(g.get(), 0, a.r, a.g, a.b, 0.30);
    cairo_pattern_add_color_stop_rgba(g.get(), 0.8, a.r, a.g, a.b, 0.04);
    cairo_pattern_add_color_stop_rgba(g.get(), 1, a.r, a.g, a.b, 0);
    // In a box 30 px high or less the gradient's end is not below its
    // start; the band is then at most a few pixels and drawn as Cairo does.
    cairo_set_source(cr, g.get());
    cairo_fill(cr);
  }

  for (int k = 0; k <= kSegments; ++k) {
    if (k == 0)
      cairo_move_to(cr, xs[k], ys[k]);
    else
      cairo_line_to(cr, xs[k], ys[k]);
  }
  source(cr, in_.accent, 0.94);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);

  // Swings between 0 and 1, which takes the halo's radius from 8 to 13 and its alpha from 0.16 to
  // 0.28.
  const double pulse = 0.5 + 0.5 * std::sin(2.8 * phase);
  for (int j = 0; j < 7; ++j) {
    const double x = column(j), y = base - lift(j);
    if (j == in_.today) {
      circle(cr, x, y, 8 + 5 * pulse);
      source(cr, in_.accent, 0.16 + 0.12 * pulse);
      cairo_fill(cr);
      circle(cr, x, y, 4.8);
      source(cr, in_.accent, 1);
      cairo_fill(cr);
      // cairo_fill() has cleared the path, so the disc's outline is laid again for its rim.
      circle(cr, x, y, 4.8);
      source(cr, in_.rim, in_.rim.a);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    } else {
      circle(cr, x, y, 2.6);
      source(cr, in_.accent, 0.56);
      cairo_fill(cr);
    }
  }

  // An index outside 0..6 draws no guide. This comes last so that the white marker covers the
  // day's ordinary one.
  if (in_.selected && *in_.selected >= 0 && *in_.selected < 7) {
    const int s = *in_.selected;
    const double x = column(s), y = base - lift(s);
    cairo_move_to(cr, x, 12);
    cairo_line_to(cr, x, base);
    source(cr, kit::kWhite, 0.28);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    circle(cr, x, y, 9);
    source(cr, in_.accent, 0.28);
    cairo_fill(cr);
    circle(cr, x, y, 4.8);
    source(cr, kit::kWhite, 1);
    cairo_fill(cr);
    circle(cr, x, y, 4.8);
    source(cr, in_.accent, 1);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
}

bool WeekRhythmPainter::shouldRepaint(const kit::Painter& old) const {
  const Inputs& o = static_cast<const WeekRhythmPainter&>(old).in_;
  return o.phase != in_.phase || o.amplitude != in_.amplitude || o.selected != in_.selected ||
         o.today != in_.today || !(o.accent == in_.accent);
}

}  // namespace zevo::ui
