/*
 * Builds rounded rectangles whose corners fit their box, tests points against them and traces them
 * for cairo. make() sets the rule the rest leans on: radii are not negative and neighbouring
 * corners do not overlap. contains() and addRRectPath() use the stored radii as they are, so an
 * RRect filled in by hand must keep that rule itself.
 */
#include "toolkit/ui/foundation/rrect.h"

#include <cairo.h>

#include <algorithm>
#include <numbers>

namespace zevo::kit {

RRect RRect::make(const Rect& rect, const BorderRadius& in) {
  BorderRadius r{std::max(0.0, in.topLeft), std::max(0.0, in.topRight), std::max(0.0, in.bottomRight),
                 std::max(0.0, in.bottomLeft)};
  const double w = std::max(0.0, rect.width()), h = std::max(0.0, rect.height());
  // One factor for all four corners keeps their proportions. A 100 by 20 box with radius 999 gives
  // 100/1998 across and 20/1998 down; the smaller wins and every radius becomes 10.
  double scale = 1.0;
  auto fit = [&](double side, double a, double b) {
    if (a + b > side && a + b > 0) scale = std::min(scale, side / (a + b));
  };
  fit(w, r.topLeft, r.topRight);
  fit(w, r.bottomLeft, r.bottomRight);
  fit(h, r.topLeft, r.bottomLeft);
  fit(h, r.topRight, r.bottomRight);
  if (scale < 1.0) {
    r.topLeft *= scale;
    r.topRight *= scale;
    r.bottomRight *= scale;
    r.bottomLeft *= scale;
  }
  return {rect, r};
}

RRect RRect::inflate(double d) const {
  // A square corner stays square however far the box grows. A rounded one changes by d: radius 4
  // becomes 7 for d = 3 and 0 for d = -6.
  auto grow = [d](double v) { return v > 0 ? std::max(0.0, v + d) : 0.0; };
  return make(rect.inflate(d), {grow(radius.topLeft), grow(radius.topRight), grow(radius.bottomRight),
                                grow(radius.bottomLeft)});
}

bool RRect::contains(Offset p) const {
  if (!rect.contains(p)) return false;
  // Only a point within a corner's radius-sized square can be cut off, so each test below checks
  // that square before the distance to the arc's centre.
  auto outside = [&](double cx, double cy, double rad) {
    const double dx = p.x - cx, dy = p.y - cy;
    return dx * dx + dy * dy > rad * rad;
  };
  const Rect& b = rect;
  if (p.x < b.left + radius.topLeft && p.y < b.top + radius.topLeft &&
      outside(b.left + radius.topLeft, b.top + radius.topLeft, radius.topLeft))
    return false;
  if (p.x > b.right - radius.topRight && p.y < b.top + radius.topRight &&
      outside(b.right - radius.topRight, b.top + radius.topRight, radius.topRight))
    return false;
  if (p.x > b.right - radius.bottomRight && p.y > b.bottom - radius.bottomRight &&
      outside(b.right - radius.bottomRight, b.bottom - radius.bottomRight, radius.bottomRight))
    return false;
  if (p.x < b.left + radius.bottomLeft && p.y > b.bottom - radius.bottomLeft &&
      outside(b.left + radius.bottomLeft, b.bottom - radius.bottomLeft, radius.bottomLeft))
    return false;
  return true;
}

void addRRectPath(cairo_t* cr, const RRect& r) {
  const Rect& b = r.rect;
  const BorderRadius& k = r.radius;
  constexpr double pi = std::numbers::pi;
  // Without this, cairo_arc would draw a line from the path's current point to the first arc.
  cairo_new_sub_path(cr);
  if (k.isZero()) {
    cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
    return;
  }
  // cairo_arc links each arc to the previous one with a straight line, which draws the sides.
  cairo_arc(cr, b.right - k.topRight, b.top + k.topRight, k.topRight, -pi / 2, 0);
  cairo_arc(cr, b.right - k.bottomRight, b.bottom - k.bottomRight, k.bottomRight, 0, pi / 2);
  cairo_arc(cr, b.left + k.bottomLeft, b.bottom - k.bottomLeft, k.bottomLeft, pi / 2, pi);
  cairo_arc(cr, b.left + k.topLeft, b.top + k.topLeft, k.topLeft, pi, 1.5 * pi);
  cairo_close_path(cr);
}

}  // namespace zevo::kit
