#include "toolkit/ui/painting/decoration.h"

#include <cairo.h>

#include <cmath>

#include "toolkit/ui/foundation/cairo_handles.h"

namespace zevo::kit {

RRect BoxDecoration::outline(const Rect& rect) const {
  if (shape == BoxShape::circle) {
    const double d = rect.size().shortestSide();
    const Offset c = rect.center();
    return RRect::make(Rect::fromLTWH(c.x - d / 2, c.y - d / 2, d, d), BorderRadius::circular(d / 2));
  }
  return RRect::make(rect, borderRadius);
}

void paintDecoration(cairo_t* cr, const BoxDecoration& d, const Rect& rect, double scale) {
  const RRect shape = d.outline(rect);
  for (const auto& s : d.boxShadow) paintBoxShadow(cr, shape, s, scale);
  if (d.color && !d.color->isTransparent()) {
    addRRectPath(cr, shape);
    cairo_set_source_rgba(cr, d.color->r, d.color->g, d.color->b, d.color->a);
    cairo_fill(cr);
  }
  if (d.gradient) {
    if (CairoPattern p{createGradientPattern(*d.gradient, shape.rect)}) {
      CairoSave save(cr);
      addRRectPath(cr, shape);
      cairo_clip(cr);
      cairo_set_source(cr, p.get());
      cairo_paint(cr);
    }
  }
  if (d.border && d.border->width > 0) {
    const BorderSide& b = *d.border;
    CairoSave save(cr);
    // Stroke centred half a width inside so the border stays within the box.
    addRRectPath(cr, shape.inflate(-b.width / 2));
    cairo_set_line_width(cr, b.width);
    if (!b.dashes.empty()) cairo_set_dash(cr, b.dashes.data(), int(b.dashes.size()), 0);
    cairo_set_source_rgba(cr, b.color.r, b.color.g, b.color.b, b.color.a);
    cairo_stroke(cr);
  }
}

double surfaceScale(cairo_t* cr) {
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(cairo_get_group_target(cr), &sx, &sy);
  return sx > 0 ? sx : 1.0;
}

double deviceScale(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double det = std::abs(m.xx * m.yy - m.xy * m.yx);
  return (det > 0 ? std::sqrt(det) : 1.0) * surfaceScale(cr);
}

}  // namespace zevo::kit
