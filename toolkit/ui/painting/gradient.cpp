/*
 * Turns gradient descriptions into Cairo patterns placed over a given box. Linear and radial
 * gradients become native patterns fed by one shared stop list, while a sweep is built as a fan of
 * mesh wedges whose edge colours come from sampling that same list. The result is null when there
 * is nothing to draw, so callers need to test it.
 */
#include "toolkit/ui/painting/gradient.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace zevo::kit {
namespace {

std::vector<double> effectiveStops(const std::vector<Color>& colors, const std::vector<double>& stops) {
  // A stop list of the wrong length is ignored as a whole, and the colours are spread evenly:
  // three give 0, 0.5 and 1. A lone colour gets 0, which avoids dividing by zero.
  if (stops.size() == colors.size()) return stops;
  std::vector<double> out(colors.size());
  for (size_t i = 0; i < colors.size(); ++i)
    out[i] = colors.size() == 1 ? 0.0 : double(i) / double(colors.size() - 1);
  return out;
}

void addStops(cairo_pattern_t* p, const std::vector<Color>& colors, const std::vector<double>& stops) {
  const auto s = effectiveStops(colors, stops);
  for (size_t i = 0; i < colors.size(); ++i)
    cairo_pattern_add_color_stop_rgba(p, std::clamp(s[i], 0.0, 1.0), colors[i].r, colors[i].g, colors[i].b,
                                      colors[i].a);
}

cairo_pattern_t* sweepMesh(const SweepGradient& g, const Rect& rect) {
  const Offset c = g.center.withinRect(rect);
  // Far enough to cover every corner of the box.
  const double far = std::hypot(rect.width(), rect.height()) + 1;
  const double span = g.endAngle - g.startAngle;
  // Written as a negation so that a NaN span is rejected along with zero; a negative span passes
  // and sweeps the other way.
  if (!(std::abs(span) > 0)) return nullptr;
  // Wedges of at most ~11 degrees keep the cubic arc approximation tight.
  const int segments = std::max(8, int(std::ceil(std::abs(span) / 0.2)));
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  for (int i = 0; i < segments; ++i) {
    const double t0 = double(i) / segments, t1 = double(i + 1) / segments;
    const double a0 = g.startAngle + span * t0, a1 = g.startAngle + span * t1;
    const Color c0 = sampleStops(g.colors, g.stops, t0), c1 = sampleStops(g.colors, g.stops, t1);
    // Handle length, relative to the radius, for a cubic that follows an arc of this angle.
    const double k = 4.0 / 3.0 * std::tan((a1 - a0) / 4);
    const Offset p0{c.x + far * std::cos(a0), c.y + far * std::sin(a0)};
    const Offset p1{c.x + far * std::cos(a1), c.y + far * std::sin(a1)};
    const Offset h0{p0.x - k * far * std::sin(a0), p0.y + k * far * std::cos(a0)};
    const Offset h1{p1.x + k * far * std::sin(a1), p1.y - k * far * std::cos(a1)};
    cairo_mesh_pattern_begin_patch(mesh);
    cairo_mesh_pattern_move_to(mesh, c.x, c.y);
    cairo_mesh_pattern_line_to(mesh, p0.x, p0.y);
    cairo_mesh_pattern_curve_to(mesh, h0.x, h0.y, h1.x, h1.y, p1.x, p1.y);
    cairo_mesh_pattern_line_to(mesh, c.x, c.y);
    // Corners 0 and 3 both lie at the centre and 1 and 2 on the arc, so colour changes with the
    // angle and stays constant along each radius.
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 0, c0.r, c0.g, c0.b, c0.a);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 1, c0.r, c0.g, c0.b, c0.a);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 2, c1.r, c1.g, c1.b, c1.a);
    cairo_mesh_pattern_set_corner_color_rgba(mesh, 3, c1.r, c1.g, c1.b, c1.a);
    cairo_mesh_pattern_end_patch(mesh);
  }
  return mesh;
}

}  // namespace

Color sampleStops(const std::vector<Color>& colors, const std::vector<double>& stops, double t) {
  if (colors.empty()) return kTransparent;
  const auto s = effectiveStops(colors, stops);
  if (t <= s.front()) return colors.front();
  // Picks the first interval ending at or after t. With three even colours, t = 0.75 lands halfway
  // between the second and third; where stops coincide, the earlier colour applies at exactly that
  // t.
  for (size_t i = 1; i < colors.size(); ++i) {
    if (t <= s[i]) {
      const double w = s[i] - s[i - 1];
      return Color::lerp(colors[i - 1], colors[i], w > 0 ? (t - s[i - 1]) / w : 1.0);
    }
  }
  return colors.back();
}

cairo_pattern_t* createGradientPattern(const Gradient& gradient, const Rect& rect) {
  return std::visit(
      [&](const auto& g) -> cairo_pattern_t* {
        using G = std::decay_t<decltype(g)>;
        if (g.colors.empty()) return nullptr;
        if constexpr (std::is_same_v<G, LinearGradient>) {
          const Offset a = g.begin.withinRect(rect), b = g.end.withinRect(rect);
          cairo_pattern_t* p = cairo_pattern_create_linear(a.x, a.y, b.x, b.y);
          addStops(p, g.colors, g.stops);
          return p;
        } else if constexpr (std::is_same_v<G, RadialGradient>) {
          const Offset c = g.center.withinRect(rect);
          const bool ellipse = g.elliptical && rect.width() > 0 && rect.height() > 0;
          const double longest = std::max(rect.width(), rect.height());
          // An ellipse takes its radius from the longest side, and the matrix then squeezes the
          // short axis. A 200 by 100 box with radius 0.5 gets r = 100, reaching 100 across and 50
          // down.
          const double r = g.radius * (ellipse ? longest : rect.size().shortestSide());
          cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, std::max(r, 1e-6));
          addStops(p, g.colors, g.stops);
          // The pattern matrix maps user space to pattern space: move the
          // centre to the origin, then stretch the short axis for an ellipse.
          cairo_matrix_t t;
          cairo_matrix_init_identity(&t);
          // Cairo applies the operation added last to a point first, so the translation must be
          // called after this scale.
          if (ellipse) cairo_matrix_scale(&t, longest / rect.width(), longest / rect.height());
          cairo_matrix_translate(&t, -c.x, -c.y);
          cairo_pattern_set_matrix(p, &t);
          return p;
        } else {
          return sweepMesh(g, rect);
        }
      },
      gradient);
}

}  // namespace zevo::kit
