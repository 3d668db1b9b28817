#pragma once
// Path helpers the painters share: each appends one closed sub-path to the
// current path of `cr` in user space and allocates nothing.

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace zevo::ui::paint_shapes {

inline constexpr double kTau = 6.283185307179586;

// (x0, y0)–(x1, y1) with all corners of radius r (shrunk to fit).
inline void rrect(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
  const double w = x1 - x0, h = y1 - y0;
  if (!(w > 0) || !(h > 0)) return;
  r = std::clamp(r, 0.0, std::min(w, h) / 2);
  if (r <= 0) {
    cairo_rectangle(cr, x0, y0, w, h);
    return;
  }
  cairo_new_sub_path(cr);
  cairo_arc(cr, x1 - r, y0 + r, r, -kTau / 4, 0);
  cairo_arc(cr, x1 - r, y1 - r, r, 0, kTau / 4);
  cairo_arc(cr, x0 + r, y1 - r, r, kTau / 4, kTau / 2);
  cairo_arc(cr, x0 + r, y0 + r, r, kTau / 2, kTau * 3 / 4);
  cairo_close_path(cr);
}

inline void circle(cairo_t* cr, double x, double y, double r) {
  if (!(r > 0)) return;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, r, 0, kTau);
  cairo_close_path(cr);
}

// Centred on (x, y), `w` wide and `h` high.
inline void ellipse(cairo_t* cr, double x, double y, double w, double h) {
  if (!(w > 0) || !(h > 0)) return;
  cairo_matrix_t saved;
  cairo_get_matrix(cr, &saved);
  cairo_translate(cr, x, y);
  cairo_scale(cr, w / 2, h / 2);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, kTau);
  cairo_close_path(cr);
  cairo_set_matrix(cr, &saved);
}

// A quadratic curve from the current point, drawn as the equal cubic.
inline void quadTo(cairo_t* cr, double cx, double cy, double x, double y) {
  double x0 = 0, y0 = 0;
  cairo_get_current_point(cr, &x0, &y0);
  cairo_curve_to(cr, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                 y + 2.0 / 3 * (cy - y), x, y);
}

// x minus its floor, 0..1.
inline double frac(double x) {
  return x - std::floor(x);
}

// Whether floor(x) is odd (for very large x: by its remainder).
inline bool floorIsOdd(double x) {
  return std::fabs(std::fmod(std::floor(x), 2.0)) == 1.0;
}

}  // namespace zevo::ui::paint_shapes
