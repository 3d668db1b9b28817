/*
 * Turns the options and the box into an ellipse, then paints it as a round gradient squashed by a
 * pattern matrix. The backdrop looks up the contain mark while building, writes the answer into
 * its own copy of the options and gives that copy to a new painter. The painter works the ellipse
 * out again at each paint, so it follows the box size, and compares options to decide on a
 * repaint.
 */
#include "ui/common/artwork/glow_backdrop.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

// Carries no data: finding one above the backdrop is the whole message, so any two are equal.
struct GlowContainMark {
  bool operator==(const GlowContainMark&) const = default;
};

}  // namespace

std::optional<GlowEllipse> glowEllipse(const GlowOptions& s, kit::Size box) {
  const double w = box.width, h = box.height;
  const double cx = (s.alignment.x + 1) / 2 * w, cy = (s.alignment.y + 1) / 2 * h;
  double rx = s.radiusFactorX * w, ry = s.radiusFactorY * h;
  if (s.contain) {
    const double mx = std::min(cx, w - cx), my = std::min(cy, h - cy);
    // Negated comparisons also catch NaN. A centre on or beyond an edge leaves no room, so there
    // is no ellipse.
    if (!(mx > 0) || !(my > 0)) return std::nullopt;
    // In a box 200 wide, alignment x 0.5 puts cx at 150 and mx at 50, so a factor of 0.5 gives
    // 100, cut to 50.
    rx = std::min(rx, mx);
    ry = std::min(ry, my);
  }
  if (!(rx > 0) || !(ry > 0) || !std::isfinite(rx) || !std::isfinite(ry)) return std::nullopt;
  return GlowEllipse{cx, cy, rx, ry};
}

void GlowPainter::paint(cairo_t* cr, kit::Size size) const {
  // A NaN or infinite opacity counts as 0 and draws nothing.
  const double o = std::clamp(std::isfinite(options_.opacity) ? options_.opacity : 0.0, 0.0, 1.0);
  if (!(size.width > 0) || !(size.height > 0) || !(o > 0)) return;
  if (!(options_.radiusFactorX > 0) || !(options_.radiusFactorY > 0)) return;
  const auto e = glowEllipse(options_, size);
  if (!e) return;
  const double r = std::max(e->rx, e->ry);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, r);
  const double stops[] = {0, 0.25, 0.52, 0.78, 1.0};
  const double alphas[] = {1.0, 0.65, 0.28, 0.06, 0.0};
  for (int i = 0; i < 5; ++i)
    cairo_pattern_add_color_stop_rgba(p, stops[i], options_.color.r, options_.color.g, options_.color.b, o * alphas[i]);
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  // Pattern space → user space is T·S; Cairo wants its inverse.
  cairo_matrix_t m;
  // A circle of radius r becomes the ellipse: rx 100 and ry 50 give r = 100 and scales of 1 and
  // 0.5.
  cairo_matrix_init_translate(&m, e->cx, e->cy);
  cairo_matrix_scale(&m, e->rx / r, e->ry / r);
  cairo_matrix_invert(&m);
  cairo_pattern_set_matrix(p, &m);
  cairo_save(cr);
  // The whole box is filled; past the ellipse the padded last stop has alpha 0 and adds nothing.
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(p);
}

bool GlowPainter::shouldRepaint(const kit::Painter& old) const {
  return !(static_cast<const GlowPainter&>(old).options_ == options_);
}

kit::ViewPtr glowContainScope(kit::ViewPtr child) { return kit::provide(GlowContainMark{}, std::move(child)); }

kit::ViewPtr glowBackdrop(GlowOptions opts) {
  return kit::builder([opts](kit::BuildContext& ctx) mutable {
    opts.contain = kit::watch<GlowContainMark>(ctx) != nullptr;
    return kit::ignorePointer(
        true, kit::repaintBoundary(kit::customPaint(std::make_shared<GlowPainter>(opts),
                                                    {kit::kInfinity, kit::kInfinity})));
  });
}

}  // namespace zevo::ui
