#include "toolkit/ui/painting/decoration.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

#include "toolkit/ui/foundation/cairo_handles.h"

namespace zevo::kit {
namespace {

// Gradients filled once per look and size, then copied: pixman computes a
// gradient pixel by pixel, and a row of cards repeats the same gradient
// box many times a frame. Kept to a byte budget, least recently used out.
struct GradientRaster {
  Gradient gradient;
  RRect shape;  // at the origin
  double scale = 1;
  CairoSurface surface;
  std::size_t bytes = 0;
};

constexpr std::size_t kGradientRasterBudget = 6u << 20;

struct GradientRasters {
  std::mutex lock;                    // guards `entries` and `bytes`
  std::list<GradientRaster> entries;  // most recently used first
  std::size_t bytes = 0;
};

GradientRasters& gradientRasters() {
  static auto* rasters = new GradientRasters();
  return *rasters;
}

bool sameShape(const RRect& a, const RRect& b) {
  return a.rect == b.rect && a.radius == b.radius;
}

// Copies the gradient box from the cache when the box lands on whole
// device pixels under a plain scale; false when it must be drawn.
bool paintGradientRaster(cairo_t* cr, const Gradient& g, const RRect& shape) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy) return false;
  const double ds = surfaceScale(cr);
  const double s = m.xx * ds;
  double dx = shape.rect.left, dy = shape.rect.top;
  cairo_user_to_device(cr, &dx, &dy);
  const double px = dx * ds, py = dy * ds;
  if (std::abs(px - std::round(px)) > 0.01 || std::abs(py - std::round(py)) > 0.01) return false;
  const int w = int(std::ceil(shape.rect.width() * s - 1e-6));
  const int h = int(std::ceil(shape.rect.height() * s - 1e-6));
  const std::size_t bytes = std::size_t(std::max(w, 0)) * std::size_t(std::max(h, 0)) * 4;
  if (w <= 0 || h <= 0 || bytes > kGradientRasterBudget / 8) return false;
  const RRect local =
      RRect::make(Rect::fromLTWH(0, 0, shape.rect.width(), shape.rect.height()), shape.radius);

  GradientRasters& all = gradientRasters();
  std::lock_guard<std::mutex> guard(all.lock);
  auto it = std::find_if(all.entries.begin(), all.entries.end(), [&](const GradientRaster& r) {
    return r.scale == s && sameShape(r.shape, local) && r.gradient == g;
  });
  if (it == all.entries.end()) {
    CairoPattern pattern{createGradientPattern(g, local.rect)};
    if (!pattern) return true;  // no colours: nothing to draw
    CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    {
      CairoContext sub(cairo_create(surface.get()));
      cairo_scale(sub.get(), s, s);
      addRRectPath(sub.get(), local);
      cairo_set_source(sub.get(), pattern.get());
      cairo_fill(sub.get());
    }
    while (!all.entries.empty() && all.bytes + bytes > kGradientRasterBudget) {
      all.bytes -= all.entries.back().bytes;
      all.entries.pop_back();
    }
    all.entries.push_front(GradientRaster{g, local, s, std::move(surface), bytes});
    all.bytes += bytes;
    it = all.entries.begin();
  } else if (it != all.entries.begin()) {
    all.entries.splice(all.entries.begin(), all.entries, it);
  }
  CairoSave save(cr);
  cairo_identity_matrix(cr);
  cairo_scale(cr, 1 / ds, 1 / ds);
  const double x = std::round(px), y = std::round(py);
  cairo_set_source_surface(cr, it->surface.get(), x, y);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
  return true;
}

}  // namespace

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
  // Filled, never clipped and painted: a clip to a rounded path costs a
  // mask surface per box, and cards paint hundreds of these a frame.
  if (d.gradient && !paintGradientRaster(cr, *d.gradient, shape)) {
    if (CairoPattern p{createGradientPattern(*d.gradient, shape.rect)}) {
      CairoSave save(cr);
      addRRectPath(cr, shape);
      cairo_set_source(cr, p.get());
      cairo_fill(cr);
    }
  }
  if (d.border && d.border->width > 0) {
    const BorderSide& b = *d.border;
    CairoSave save(cr);
    cairo_set_source_rgba(cr, b.color.r, b.color.g, b.color.b, b.color.a);
    const RRect inner = shape.inflate(-b.width);
    if (b.dashes.empty() && inner.rect.width() > 0 && inner.rect.height() > 0) {
      // The ring between the outline and the outline a width in: the same
      // area as a stroke centred half a width inside, filled several times
      // faster than cairo strokes a rounded path.
      addRRectPath(cr, shape);
      addRRectPath(cr, inner);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr);
    } else {
      // Stroke centred half a width inside so the border stays within the box.
      addRRectPath(cr, shape.inflate(-b.width / 2));
      cairo_set_line_width(cr, b.width);
      if (!b.dashes.empty()) cairo_set_dash(cr, b.dashes.data(), int(b.dashes.size()), 0);
      cairo_stroke(cr);
    }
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
