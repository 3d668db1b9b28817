// The duckling on its warm trail and the small red car with its beam,
// exhaust and turning wheels, which turns round while it bursts backwards.
#include <algorithm>
#include <cmath>

#include "ui/common/painters/paint_shapes.h"
#include "ui/common/painters/progress_companion_painter.h"

namespace zevo::ui {
namespace {

using kit::Color;
using namespace paint_shapes;

constexpr Color kOrange = Color::fromARGB(0xFFFF7A18);
constexpr Color kCarRed = Color::fromARGB(0xFFE82238);
constexpr Color kCarDark = Color::fromARGB(0xFFB31224);

}  // namespace

// The shadow is drawn before the transform, so it stays on the ground while the duck hops, leans
// and swells above it.
void ProgressCompanionPainter::paintDuck(cairo_t* cr, double top, double played, double head,
                                         double centre, const Frame& f) const {
  const bool playing = opts_.playing;
  if (played > 0.5) {
    rrect(cr, kInset, top, kInset + played, top + 3, 1.5);
    if (paints_.linear(cr, CompanionPaints::duckTrail, kInset, centre, head, centre))
      cairo_fill(cr);
    // Drops the trail's path when its gradient could not be set; otherwise it would be filled
    // along with the shadow.
    cairo_new_path(cr);
  }
  const double hop = playing ? -6.5 * f.pulse : 0;
  const double k = playing ? 1 + 0.085 * f.pulse : 1;
  const double tilt = playing ? 0.07 * f.level * std::sin(6.8 * f.phase) : 0;
  // The higher the hop, the smaller and fainter the shadow: pulse 1 gives 0.65 of its full size
  // and lifts the duck by 6.5 px.
  const double s = std::clamp(1 - 0.35 * f.pulse, 0.55, 1.0);
  ellipse(cr, head, centre - 0.5, 18 * s, 3.4 * s);
  paints_.fill(cr, kit::kBlack, 0.34 * s);
  cairo_fill(cr);

  kit::CairoSave save(cr);
  cairo_translate(cr, head, centre - 1.5 + hop);
  cairo_rotate(cr, tilt);
  // A scale of 0 would put the Cairo context into an error state that stops further drawing. The
  // save above restores the context on this early return too.
  if (!(k > 0)) return;
  cairo_scale(cr, k, k);
  rrect(cr, -4.5, -2, 0, 0, 1);
  rrect(cr, 1, -2, 5.5, 0, 1);
  paints_.fill(cr, kOrange);
  cairo_fill(cr);
  // Tail, body and head share the body shader.
  if (paints_.linear(cr, CompanionPaints::duckBody, 0, -18, 0, -1)) {
    // cairo_fill drops the path but keeps the source, so one gradient, set in the duck's
    // coordinates, runs unbroken over all three shapes.
    cairo_move_to(cr, -6.5, -8.5);
    quadTo(cr, -12.5, -10.5, -11.5, -13.2);
    quadTo(cr, -8, -11.5, -5.2, -10.5);
    cairo_close_path(cr);
    cairo_fill(cr);
    ellipse(cr, -1, -6.4, 16.5, 10.6);
    cairo_fill(cr);
    circle(cr, 4.4, -14, 5.6);
    cairo_fill(cr);
  }
  ellipse(cr, 2.8, -16.4, 4, 2.2);
  paints_.fill(cr, kit::kWhite, 0.55);
  cairo_fill(cr);
  {
    // Moves the origin to the wing's middle so that it turns about itself; the save ends before
    // the beak, which uses the duck's coordinates again.
    kit::CairoSave wing(cr);
    cairo_translate(cr, -2, -6.5);
    cairo_rotate(cr, playing ? -0.15 - 0.28 * f.level : -0.1);
    ellipse(cr, 0, 0, 8.4, 4.8);
    paints_.fill(cr, Color::fromARGB(0xFFF3B41B));
    cairo_fill(cr);
  }
  cairo_move_to(cr, 8.8, -14.4);
  quadTo(cr, 13.8, -14.2, 13.4, -12.4);
  quadTo(cr, 11.4, -11.4, 8.6, -12.2);
  cairo_close_path(cr);
  paints_.fill(cr, kOrange);
  cairo_fill(cr);
  circle(cr, 6.2, -14.8, 1.35);
  paints_.fill(cr, Color::fromARGB(0xFF1A1A1E));
  cairo_fill(cr);
  circle(cr, 6.6, -15.3, 0.45);
  paints_.fill(cr, kit::kWhite);
  cairo_fill(cr);
}

// The beam and exhaust are drawn in track coordinates and mirrored through d; the car itself is
// mirrored by the transform further down. Both must follow the same `reversing` flag, or the light
// and smoke would leave the wrong ends.
void ProgressCompanionPainter::paintCar(cairo_t* cr, double top, double played, double head,
                                        double centre, const Frame& f) const {
  const bool reversing = f.burst;
  // A backward burst counts as movement even while playback is paused, so the wheels, smoke and
  // bounce run then too.
  const bool moving = opts_.playing || reversing;
  const double phase = f.phase;
  if (played > 0.5) {
    rrect(cr, kInset, top, kInset + played, top + 3, 1.5);
    paints_.fill(cr, kCarRed);
    cairo_fill(cr);
  }
  const double d = reversing ? -1 : 1;
  // At pulse 1 the body swings between 2.1 px above and 0.6 px below its resting height; at pulse
  // 0 it stays still.
  const double bounce = moving ? 1.35 * f.pulse * std::sin(44 * phase) - 0.75 * f.pulse : 0;

  // Headlight beam.
  const double b = head + 13 * d, y = centre - 6.5 + 0.5 * bounce, e = b + (46 + 16 * f.level) * d;
  {
    // The gradient is painted through a clip instead of filled, so that one alpha can dim the
    // whole beam: 0.22 at rest, 0.36 to 0.58 while moving as the level goes from 0 to 1.
    kit::CairoSave save(cr);
    cairo_move_to(cr, b, y - 2);
    cairo_line_to(cr, e, y - 10.5);
    cairo_line_to(cr, e, y + 6.5);
    cairo_line_to(cr, b, y + 2.2);
    cairo_close_path(cr);
    cairo_clip(cr);
    if (paints_.linear(cr, CompanionPaints::beam, b, y, e, y))
      cairo_paint_with_alpha(cr, moving ? 0.36 + 0.22 * f.level : 0.22);
  }

  if (moving) {
    const Color smoke = Color::fromARGB(0xFFDCE0EA);
    for (int j = 0; j < 3; ++j) {
      // The puff's age: the three puffs are a third of a cycle apart. At m = 0.5 and pulse 0 a
      // puff is 29.5 px behind the head with alpha 0.21; at m = 1 it has faded out, so its return
      // to the exhaust goes unseen.
      const double m = frac(j / 3.0 + 2.2 * phase);
      const double wob = std::sin(kTau * m + j);
      const double alpha = std::clamp((1 - m) * (0.42 + 0.22 * f.pulse), 0.0, 0.7);
      circle(cr, head - 14.5 * d - (4 + 22 * m) * d, centre - 3.6 - 7.5 * m + 1.4 * wob,
             2 + 3.1 * m + 0.8 * f.pulse);
      paints_.fill(cr, smoke, alpha);
      cairo_fill(cr);
    }
  }

  kit::CairoSave save(cr);
  cairo_translate(cr, head, centre);
  // Comes after the translation, so the car flips about the head's position rather than the
  // surface's edge.
  if (reversing) cairo_scale(cr, -1, 1);
  ellipse(cr, 0, -0.5, 28, 3.5);
  paints_.fill(cr, kit::kBlack, 0.36);
  cairo_fill(cr);
  {
    // Only the body takes the bounce; the shadow and wheels are drawn outside this save and stay
    // on the track.
    kit::CairoSave body(cr);
    cairo_translate(cr, 0, bounce);
    cairo_move_to(cr, -14, -3);
    cairo_line_to(cr, -14, -7.8);
    quadTo(cr, -13.2, -9.4, -10, -9.6);
    cairo_line_to(cr, -5.8, -13.6);
    quadTo(cr, -4.4, -14.8, -1.8, -14.8);
    cairo_line_to(cr, 4.2, -14.8);
    quadTo(cr, 6.6, -14.8, 8.2, -13);
    cairo_line_to(cr, 10.8, -9.5);
    quadTo(cr, 14.2, -9.2, 14.8, -6.5);
    cairo_line_to(cr, 14.8, -3);
    cairo_close_path(cr);
    if (paints_.linear(cr, CompanionPaints::carBody, 0, -15, 0, -3)) cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, -3.2, -13.6);
    cairo_line_to(cr, 4.8, -13.6);
    paints_.stroke(cr, kit::kWhite.withOpacity(0.4), 1, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, -5.2, -9.8);
    cairo_line_to(cr, -2.6, -13.2);
    cairo_line_to(cr, 4.4, -13.2);
    cairo_line_to(cr, 7.8, -9.8);
    cairo_close_path(cr);
    if (paints_.linear(cr, CompanionPaints::carWindow, 0, -13.2, 0, -9.8)) cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, 0.5, -13.2);
    cairo_line_to(cr, 0, -9.8);
    paints_.stroke(cr, kCarDark, 1.1, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    rrect(cr, 12.2, -7.8, 14.8, -5.6, 1);
    paints_.fill(cr, Color::fromARGB(0xFFFFF5B8));
    cairo_fill(cr);
    rrect(cr, -14.2, -7.6, -12.2, -5.4, 0.8);
    paints_.fill(cr, Color::fromARGB(0xFFFF6B6B));
    cairo_fill(cr);
  }
  const double theta = moving ? 14 * phase : 0;
  // Half a spoke as a vector. With y pointing down, a growing theta turns it clockwise, as a car
  // rolling right needs; the mirror above reverses that for a car driving left. At rest the spoke
  // lies level.
  const double cx = 1.4 * std::cos(theta), sy = 1.4 * std::sin(theta);
  for (double x : {-7.8, 8.2}) {
    circle(cr, x, -3.2, 3.3);
    paints_.fill(cr, Color::fromARGB(0xFF191A1F));
    cairo_fill(cr);
    circle(cr, x, -3.2, 1.7);
    paints_.fill(cr, Color::fromARGB(0xFFCFD6E0));
    cairo_fill(cr);
    cairo_move_to(cr, x - cx, -3.2 - sy);
    cairo_line_to(cr, x + cx, -3.2 + sy);
    paints_.stroke(cr, Color::fromARGB(0xFF525866), 0.9, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
  }
}

}  // namespace zevo::ui
