/*
 * Records path commands in a list and replays them into a Cairo context, for hit testing as well
 * as for drawing. Quadratic curves and elliptical arcs are converted to cubics as they are added,
 * so replay handles few kinds of command. Drawing sets the operator, path and source on the
 * context first, then strokes or fills directly, or takes a detour through a blurred mask. That
 * detour replays the path a second time and relies on the state set up before it.
 */
#include "toolkit/ui/painting/path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/painting/blur.h"
#include "toolkit/ui/painting/decoration.h"

namespace zevo::kit {

Path& Path::moveTo(Offset p) {
  ops_.push_back(Move{p});
  // `start_` remembers where the subpath began, so that close() can return there.
  current_ = start_ = p;
  return *this;
}

Path& Path::lineTo(Offset p) {
  if (ops_.empty()) return moveTo(p);
  ops_.push_back(Line{p});
  current_ = p;
  return *this;
}

Path& Path::quadTo(Offset c, Offset end) {
  // The cubic with control points 2/3 of the way to the quadratic's one.
  const Offset p0 = current_;
  // From (0,0) with control (3,3) and end (6,0), the cubic's control points are (2,2) and (4,2).
  return cubicTo(p0 + (c - p0) * (2.0 / 3), end + (c - end) * (2.0 / 3), end);
}

Path& Path::cubicTo(Offset c1, Offset c2, Offset end) {
  if (ops_.empty()) moveTo(current_);
  ops_.push_back(Cubic{c1, c2, end});
  current_ = end;
  return *this;
}

Path& Path::arcToPoint(Offset end, Size radii, double rotation, ArcFlags flags) {
  const Offset start = current_;
  double rx = std::abs(radii.width), ry = std::abs(radii.height);
  if (ops_.empty()) moveTo(start);
  // Without a usable ellipse the arc degrades to a straight line, which also keeps the divisions
  // below away from zero radii.
  if (rx == 0 || ry == 0 || start == end) return lineTo(end);
  // Endpoint to centre parameterisation (SVG 1.1, appendix F.6).
  const double c = std::cos(rotation), s = std::sin(rotation);
  const double dx = (start.x - end.x) / 2, dy = (start.y - end.y) / 2;
  // Half the chord between the endpoints, rotated into the ellipse's own axes.
  const double x1 = c * dx + s * dy, y1 = -s * dx + c * dy;
  const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
  // The radii are too small to span the endpoints, so both grow until the ellipse just fits. From
  // (0,0) to (10,0) with radii 3, lambda is 25/9 and both become 5, with the centre at the
  // midpoint.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // Rounding can push `num` slightly below zero when the ellipse just fits, hence the clamp before
  // the root.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // Two ellipses pass through both endpoints; the sign chooses the centre that matches the two
  // flags.
  if (flags.largeArc == flags.clockwise) coef = -coef;
  const double cx1 = coef * rx * y1 / ry, cy1 = -coef * ry * x1 / rx;
  const Offset centre{c * cx1 - s * cy1 + (start.x + end.x) / 2, s * cx1 + c * cy1 + (start.y + end.y) / 2};
  auto angle = [](double ux, double uy, double vx, double vy) {
    return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  };
  const double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
  double sweep = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
  constexpr double tau = 2 * std::numbers::pi;
  // atan2 gives the shorter way round, so a sweep against the requested direction is turned into
  // its complement: -90 degrees becomes 270 when clockwise.
  if (flags.clockwise && sweep < 0) sweep += tau;
  if (!flags.clockwise && sweep > 0) sweep -= tau;
  // At most a quarter turn per cubic segment.
  const int segments = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))));
  const double step = sweep / segments;
  const double k = 4.0 / 3.0 * std::tan(step / 4);
  auto point = [&](double a) {
    const double ex = rx * std::cos(a), ey = ry * std::sin(a);
    return Offset{centre.x + c * ex - s * ey, centre.y + s * ex + c * ey};
  };
  auto deriv = [&](double a) {
    const double ex = -rx * std::sin(a), ey = ry * std::cos(a);
    return Offset{c * ex - s * ey, s * ex + c * ey};
  };
  double a = theta;
  for (int i = 0; i < segments; ++i) {
    const double b = a + step;
    const Offset p0 = point(a), p1 = point(b);
    // The last segment ends on `end` itself, so rounding leaves no gap before the next command.
    // `k` carries the sign of the step, which makes the handles work in both directions.
    cubicTo(p0 + deriv(a) * k, p1 - deriv(b) * k, i == segments - 1 ? end : p1);
    a = b;
  }
  return *this;
}

Path& Path::addRRect(const RRect& r) {
  ops_.push_back(Shape{r, false});
  return *this;
}

Path& Path::addOval(const Rect& r) {
  ops_.push_back(Shape{RRect{r, {}}, true});
  return *this;
}

Path& Path::close() {
  ops_.push_back(Close{});
  // Matches Cairo, whose current point also returns to the subpath's start after closing.
  current_ = start_;
  return *this;
}

void Path::addTo(cairo_t* cr) const {
  for (const auto& op : ops_) {
    std::visit(
        [cr](const auto& o) {
          using T = std::decay_t<decltype(o)>;
          if constexpr (std::is_same_v<T, Move>) cairo_move_to(cr, o.p.x, o.p.y);
          else if constexpr (std::is_same_v<T, Line>) cairo_line_to(cr, o.p.x, o.p.y);
          else if constexpr (std::is_same_v<T, Cubic>) cairo_curve_to(cr, o.c1.x, o.c1.y, o.c2.x, o.c2.y, o.p.x, o.p.y);
          else if constexpr (std::is_same_v<T, Close>) cairo_close_path(cr);
          else {
            if (o.oval) {
              const Rect& r = o.rrect.rect;
              if (r.width() <= 0 || r.height() <= 0) return;
              CairoSave save(cr);
              // Keeps cairo_arc from drawing a line from the previous point to the circle's start.
              cairo_new_sub_path(cr);
              cairo_translate(cr, r.center().x, r.center().y);
              // The scale shapes the unit circle into the oval as its points are added. Restoring
              // the context afterwards keeps the path but drops the scale, so a later stroke has
              // an even width.
              cairo_scale(cr, r.width() / 2, r.height() / 2);
              cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
              cairo_close_path(cr);
            } else {
              addRRectPath(cr, RRect::make(o.rrect.rect, o.rrect.radius));
            }
          }
        },
        op);
  }
  cairo_set_fill_rule(cr, rule_ == FillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

bool Path::contains(Offset p) const {
  // The surface just provides a context: cairo_in_fill ignores surface size and clip, and tests
  // with the fill rule that addTo sets.
  CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  CairoContext cr(cairo_create(s.get()));
  addTo(cr.get());
  return cairo_in_fill(cr.get(), p.x, p.y);
}

namespace {
cairo_operator_t operatorOf(BlendMode b) {
  switch (b) {
    case BlendMode::srcOver: return CAIRO_OPERATOR_OVER;
    case BlendMode::src: return CAIRO_OPERATOR_SOURCE;
    // drawPath overrides this operator before it draws.
    case BlendMode::clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::srcIn: return CAIRO_OPERATOR_IN;
    case BlendMode::dstIn: return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::dstOut: return CAIRO_OPERATOR_DEST_OUT;
    case BlendMode::multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::plus: return CAIRO_OPERATOR_ADD;
  }
  return CAIRO_OPERATOR_OVER;
}
void setStroke(cairo_t* cr, const Paint& paint) {
  cairo_set_line_width(cr, paint.strokeWidth);
  if (!paint.dashes.empty()) cairo_set_dash(cr, paint.dashes.data(), int(paint.dashes.size()), 0);
}

// The shape goes into an A8 mask in device space (at a reduced resolution
// for wide blurs: no detail survives them), is blurred there and then
// composited with the paint's source. Only the part that can reach the clip
// is rendered.
void drawBlurredPath(cairo_t* cr, const Path& path, const Paint& paint) {
  const double ds = deviceScale(cr);
  const double sigmaDevice = paint.maskBlurSigma * ds;
  // The resolution drops by a whole factor from 1 to 4 while the sigma in mask pixels stays at 4
  // or more once reduced. A device sigma of 10 gives factor 2 and a mask sigma of 5.
  const double factor = std::clamp(std::floor(sigmaDevice / 4), 1.0, 4.0);
  const double sigma = sigmaDevice / factor;
  double x1, y1, x2, y2;
  if (paint.style == PaintStyle::stroke) {
    setStroke(cr, paint);
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  } else {
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  }
  // Shape extents in pixels (Cairo's device space times the surface's own
  // scale), grown by the blur's reach and cut to the clip.
  const double ss = surfaceScale(cr);
  // All four corners are transformed, since under a rotation any of them may be the outermost.
  double dx[4] = {x1, x2, x2, x1}, dy[4] = {y1, y1, y2, y2};
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &dx[i], &dy[i]);
    dx[i] *= ss;
    dy[i] *= ss;
  }
  const double reach = 3 * sigmaDevice;
  double left = *std::min_element(dx, dx + 4) - reach, right = *std::max_element(dx, dx + 4) + reach;
  double top = *std::min_element(dy, dy + 4) - reach, bottom = *std::max_element(dy, dy + 4) + reach;
  double cx1, cy1, cx2, cy2;
  cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
  double cdx[4] = {cx1, cx2, cx2, cx1}, cdy[4] = {cy1, cy1, cy2, cy2};
  for (int i = 0; i < 4; ++i) {
    cairo_user_to_device(cr, &cdx[i], &cdy[i]);
    cdx[i] *= ss;
    cdy[i] *= ss;
  }
  // The clip is grown by the reach too, because a shape just outside it still bleeds blur into it.
  left = std::floor(std::max(left, *std::min_element(cdx, cdx + 4) - reach));
  top = std::floor(std::max(top, *std::min_element(cdy, cdy + 4) - reach));
  right = std::min(right, *std::max_element(cdx, cdx + 4) + reach);
  bottom = std::min(bottom, *std::max_element(cdy, cdy + 4) + reach);
  if (right <= left || bottom <= top) return;
  const int w = int(std::ceil((right - left) / factor)) + 1, h = int(std::ceil((bottom - top) / factor)) + 1;
  CairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
  {
    CairoContext mc(cairo_create(mask.get()));
    // These apply to a point in reverse order: the matrix of `cr`, the surface scale, the shift to
    // the mask's origin, then the reduction. The mask has no device scale of its own, so `ss` is
    // applied by hand.
    cairo_scale(mc.get(), 1 / factor, 1 / factor);
    cairo_translate(mc.get(), -left, -top);
    cairo_scale(mc.get(), ss, ss);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_transform(mc.get(), &m);
    cairo_set_antialias(mc.get(), paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    path.addTo(mc.get());
    if (paint.style == PaintStyle::stroke) {
      setStroke(mc.get(), paint);
      cairo_stroke(mc.get());
    } else {
      cairo_fill(mc.get());
    }
  }
  gaussianBlur(mask.get(), sigma);
  // The path on `cr` served to measure the extents; the mask now carries the shape.
  cairo_new_path(cr);
  // Back to pixel space; the surface's own device transform still applies.
  cairo_identity_matrix(cr);
  // Undoes the mask's mapping step by step. A gradient source does not move with these changes, as
  // Cairo fixed it to the user space in force when it was set.
  cairo_scale(cr, 1 / ss, 1 / ss);
  cairo_translate(cr, left, top);
  cairo_scale(cr, factor, factor);
  CairoPattern mp(cairo_pattern_create_for_surface(mask.get()));
  // Smooths the enlargement of a reduced mask.
  cairo_pattern_set_filter(mp.get(), CAIRO_FILTER_BILINEAR);
  cairo_mask(cr, mp.get());
}

}  // namespace

void drawPath(cairo_t* cr, const Path& path, const Paint& paint) {
  CairoSave save(cr);
  cairo_new_path(cr);
  cairo_set_antialias(cr, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr, operatorOf(paint.blend));
  path.addTo(cr);
  CairoPattern pattern;
  if (paint.gradient) {
    double x1, y1, x2, y2;
    // The gradient box is the path's own extent without the stroke width, so the path must already
    // be on `cr`.
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    pattern.reset(createGradientPattern(*paint.gradient, Rect{x1, y1, x2, y2}));
  }
  if (paint.blend == BlendMode::clear) {
    // Cairo 1.16 ignores CLEAR on strokes of straight-edged paths; removing
    // an opaque source (DEST_OUT) clears exactly the same coverage.
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
  } else if (pattern) {
    cairo_set_source(cr, pattern.get());
  } else {
    // Also reached when a gradient yields no pattern, for example because it has no colours.
    cairo_set_source_rgba(cr, paint.color.r, paint.color.g, paint.color.b, paint.color.a);
  }
  // Comes after the operator and source are set, because the blurred mask is composited with both.
  if (paint.maskBlurSigma > 0) return drawBlurredPath(cr, path, paint);
  if (paint.style == PaintStyle::stroke) {
    setStroke(cr, paint);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
}

}  // namespace zevo::kit
