/*
 * Draws three one-off overlays with Cairo: a dimmed crop frame, a round pixel magnifier and a
 * dashed rounded border. Each paint method leaves early on an empty box and brackets its clips,
 * scaling and operator changes with save and restore, so the caller's state survives. Layers go
 * down back to front, so the order of the drawing calls decides what ends up visible. The border
 * takes a longer route: its path is flattened to polylines with running lengths, cut into
 * intervals by distance, and gathered into one path for a single stroke.
 */
#include "ui/common/painters/tool_painters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/painting/path.h"
#include "ui/common/painters/painter_math.h"
#include "ui/common/painters/painter_paint.h"

namespace zevo::ui {
namespace {

kit::Path frameShape(const kit::Rect& r, bool circle) {
  kit::Path p;
  if (circle)
    p.addOval(r);
  else
    p.addRRect(kit::RRect::make(r, {}));
  return p;
}

kit::Path segment(kit::Offset a, kit::Offset b) {
  return kit::Path().moveTo(a).lineTo(b);
}

kit::Path circle(kit::Offset c, double r) {
  return kit::Path().addOval({c.x - r, c.y - r, c.x + r, c.y + r});
}

// One flattened contour with its running length.
struct Polyline {
  // Runs parallel to the distances below: both lists grow together, and the first distance is 0.
  std::vector<kit::Offset> points;
  std::vector<double> at;  // distance from the start to each point
  double length() const { return at.empty() ? 0 : at.back(); }
  // `i` is a cursor that only moves forward, so calls sharing one must ask for non-decreasing
  // distances. The contour must hold at least one point.
  kit::Offset pointAt(double d, size_t& i) const {
    while (i + 1 < at.size() && at[i + 1] < d) ++i;
    if (i + 1 >= points.size()) return points.back();
    const double span = at[i + 1] - at[i];
    // Repeated points give a span of zero; t = 0 then avoids dividing by it.
    const double t = span > 0 ? (d - at[i]) / span : 0;
    return points[i] + (points[i + 1] - points[i]) * t;
  }
};

// Borrows the context's current path for the flattening and leaves it empty, so a path the caller
// had begun is lost.
std::vector<Polyline> flattenedContours(cairo_t* cr, const kit::Path& path) {
  cairo_new_path(cr);
  path.addTo(cr);
  cairo_path_t* flat = cairo_copy_path_flat(cr);
  cairo_new_path(cr);
  std::vector<Polyline> out;
  kit::Offset start;
  auto add = [&](kit::Offset p) {
    Polyline& c = out.back();
    c.at.push_back(c.points.empty() ? 0 : c.at.back() + (p - c.points.back()).distance());
    c.points.push_back(p);
  };
  // A header's length counts itself and its points, so adding it lands on the next header.
  for (int i = 0; flat && i < flat->num_data; i += flat->data[i].header.length) {
    const cairo_path_data_t* d = &flat->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        out.emplace_back();
        start = {d[1].point.x, d[1].point.y};
        add(start);
        break;
      case CAIRO_PATH_LINE_TO:
        if (out.empty()) out.emplace_back();
        add({d[1].point.x, d[1].point.y});
        break;
      case CAIRO_PATH_CLOSE_PATH:
        // Returning to the start makes the closing edge count towards the length, so dashes cover
        // it too.
        if (!out.empty()) add(start);
        break;
      case CAIRO_PATH_CURVE_TO:
        break;  // a flat path has none
    }
  }
  if (flat) cairo_path_destroy(flat);
  return out;
}

}  // namespace

double cropCornerMarkLength(const kit::Rect& c) {
  // A 50 × 40 frame gives 40 · 0.22 = 8.8; a 200 × 300 one would give 44 and is held at 16.
  return std::min(std::min(c.width(), c.height()) * 0.22, 16.0);
}

void CropOverlayPainter::paint(cairo_t* cr, kit::Size size) const {
  const double W = size.width, H = size.height;
  // Written as negated comparisons so that NaN sizes leave here as well.
  if (!(W > 0) || !(H > 0)) return;
  const kit::Rect& C = crop_;
  // A frame that is not finite has nothing to show (and would put Cairo
  // in an error state).
  if (!std::isfinite(C.left) || !std::isfinite(C.top) || !std::isfinite(C.right) ||
      !std::isfinite(C.bottom))
    return;
  cairo_save(cr);
  // Everything outside the frame, dimmed.
  kit::Path dim;
  dim.addRRect(kit::RRect::make({0, 0, W, H}, {}));
  if (circle_)
    dim.addOval(C);
  else
    dim.addRRect(kit::RRect::make(C, {}));
  // A point inside the frame lies in both shapes, an even count, and stays unpainted.
  dim.setFillRule(kit::FillRule::evenOdd);
  fillPath(cr, dim, kit::Color{0, 0, 0, 166 / 255.0});
  // The rule-of-thirds grid, inside the frame only.
  cairo_save(cr);
  cairo_new_path(cr);
  frameShape(C, circle_).addTo(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_clip(cr);
  const kit::Color grid{1, 1, 1, 0.28};
  for (int j = 1; j <= 2; ++j) {
    const double x = C.left + C.width() * j / 3, y = C.top + C.height() * j / 3;
    strokePath(cr, segment({x, C.top}, {x, C.bottom}), grid, 1);
    strokePath(cr, segment({C.left, y}, {C.right, y}), grid, 1);
  }
  // The clip ends before the outline is stroked; otherwise the outer half of its 1.75 width would
  // be cut away.
  cairo_restore(cr);
  strokePath(cr, frameShape(C, circle_), kit::Color{1, 1, 1, 0.92}, 1.75);
  if (!circle_) {
    const double L = cropCornerMarkLength(C);
    kit::Path marks;
    for (auto [corner, dx, dy] :
         {std::tuple{C.topLeft(), 1, 1}, std::tuple{kit::Offset{C.right, C.top}, -1, 1},
          std::tuple{kit::Offset{C.right, C.bottom}, -1, -1},
          std::tuple{kit::Offset{C.left, C.bottom}, 1, -1}}) {
      // The signs of dx and dy point from each corner into the frame: at the top right, (-1, 1)
      // runs left and down.
      marks.moveTo(corner).lineTo(corner + kit::Offset{dx * L, 0});
      marks.moveTo(corner).lineTo(corner + kit::Offset{0, dy * L});
    }
    strokePath(cr, marks, kit::kWhite, 3, StrokeEnds::round);
  }
  cairo_restore(cr);
}

bool CropOverlayPainter::shouldRepaint(const kit::Painter& old) const {
  auto& o = static_cast<const CropOverlayPainter&>(old);
  return !(o.crop_ == crop_) || o.circle_ != circle_;
}

void ColorLoupePainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  const kit::Offset c{size.width / 2, size.height / 2};
  const double R = size.shortestSide() / 2;
  // An 84 × 84 box gives R = 42 and D = 78.
  const double D = 2 * (R - 3);
  cairo_save(cr);
  kit::Paint shadow;
  shadow.color = kit::Color{0, 0, 0, 0.45};
  shadow.maskBlurSigma = 8;
  kit::drawPath(cr, circle(c, R), shadow);
  if (D > 0) {
    cairo_save(cr);
    cairo_new_path(cr);
    circle(c, D / 2).addTo(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_clip(cr);
    // SOURCE replaces the shadow already drawn under the disc. This backdrop remains where the
    // magnified square reaches past the image, or when there is no image to draw.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    setSource(cr, kit::Color::fromARGB(0xFF141318));
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_surface_t* img = image_ ? image_->get() : nullptr;
    if (img && cairo_surface_get_type(img) == CAIRO_SURFACE_TYPE_IMAGE) {
      const int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
      // The 28 × 28 source square around the point fills the D × D square.
      const double sx = safeClampUnit(point_.x) * iw - 14, sy = safeClampUnit(point_.y) * ih - 14;
      // For a 56 px wide image at 0.5, sx = 28 - 14 = 14, so columns 14 to 41 show, each 78 / 28 ≈
      // 2.79 units wide.
      const double k = D / 28;
      cairo_translate(cr, c.x - D / 2, c.y - D / 2);
      cairo_scale(cr, k, k);
      cairo_set_source_surface(cr, img, -sx, -sy);
      // The filter belongs to the pattern, so it has to be set after the image becomes the source.
      cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
      cairo_rectangle(cr, 0, 0, 28, 28);
      cairo_fill(cr);
    }
    cairo_restore(cr);
    strokePath(cr, kit::Path().addRRect(kit::RRect::make({c.x - 4, c.y - 4, c.x + 4, c.y + 4}, {})),
               kit::Color{1, 1, 1, 0.85}, 1.2);
  }
  cairo_restore(cr);
  // Five wide and centred on R - 2.5, the ring spans R - 5 to R and covers the rim of the pixel
  // disc, whose radius is R - 3.
  if (R > 2.5) strokePath(cr, circle(c, R - 2.5), colour_, 5);
  strokePath(cr, circle(c, R), kit::kWhite, 1.6);
}

bool ColorLoupePainter::shouldRepaint(const kit::Painter& old) const {
  auto& o = static_cast<const ColorLoupePainter&>(old);
  return o.image_ != image_ || !(o.point_ == point_) || !(o.colour_ == colour_);
}

std::vector<DashInterval> dashIntervals(double length, double on, double period) {
  std::vector<DashInterval> out;
  // A period of zero would keep the loop below from advancing.
  if (!(length > 0) || !(period > 0) || !(on > 0)) return out;
  // Length 100 with 5 on and period 9 starts dashes at 0, 9, ... 99: twelve of them, the last cut
  // to [99, 100].
  for (double s = 0; s < length; s += period) out.push_back({s, std::min(s + on, length)});
  return out;
}

void DashedBorderPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  const kit::Path border = kit::Path().addRRect(
      kit::RRect::make({0, 0, size.width, size.height}, kit::BorderRadius::circular(radius_)));
  cairo_save(cr);
  kit::Path dashes;
  for (const Polyline& contour : flattenedContours(cr, border)) {
    // Cairo adds a move-to after a closed sub-path, which shows up here as a one-point contour.
    if (contour.points.size() < 2) continue;
    size_t i = 0;
    for (const DashInterval& d : dashIntervals(contour.length())) {
      // Each dash is its own sub-path along the contour.
      dashes.moveTo(contour.pointAt(d.start, i));
      // Adds the contour points lying before the dash's end, so a dash bends round a corner
      // instead of cutting across it.
      size_t j = i;
      while (j + 1 < contour.points.size() && contour.at[j + 1] < d.end)
        dashes.lineTo(contour.points[++j]);
      // The end is looked up with a copy, leaving `i` at the dash's start for the next search.
      size_t k = i;
      dashes.lineTo(contour.pointAt(d.end, k));
    }
  }
  strokePath(cr, dashes, colour_, 1.1);
  cairo_restore(cr);
}

bool DashedBorderPainter::shouldRepaint(const kit::Painter& old) const {
  return !(static_cast<const DashedBorderPainter&>(old).colour_ == colour_);
}

}  // namespace zevo::ui
