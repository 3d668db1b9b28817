#include "toolkit/ui/painting/decoration.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <list>
#include <mutex>
#include <optional>

#include "toolkit/ui/foundation/cairo_handles.h"

namespace zevo::kit {
namespace {

// Gradient boxes, rounded boxes and border rings rasterised once per look
// and size, then copied: pixman computes a gradient pixel by pixel, cairo
// rasterises a rounded path over its whole bounding box with a large cost
// per row, and a row of cards repeats the same box many times a frame. Kept to a byte
// budget, least recently used out.
struct ShapeRaster {
  std::optional<Gradient> gradient;  // a gradient box; none: a coverage mask
  double ringWidth = 0;              // a mask of the ring this wide; 0: of the box
  RRect shape;  // at the origin
  double scale = 1;
  CairoSurface surface;
  std::size_t bytes = 0;
};

constexpr std::size_t kShapeRasterBudget = 6u << 20;
// Masks are kept for card-sized boxes only: a mask of every panel and
// window-sized box would fill the budget for little gain.
constexpr std::size_t kLargestGradient = kShapeRasterBudget / 8, kLargestMask = 64u << 10;

struct ShapeRasters {
  std::mutex lock;                 // guards `entries` and `bytes`
  std::list<ShapeRaster> entries;  // most recently used first
  std::size_t bytes = 0;
};

ShapeRasters& shapeRasters() {
  static auto* rasters = new ShapeRasters();
  return *rasters;
}

bool sameShape(const RRect& a, const RRect& b) {
  return a.rect == b.rect && a.radius == b.radius;
}

// Where a box lands in device pixels, when it lands on whole ones under a
// plain scale and is small enough to keep.
struct PixelPlacement {
  double ds = 1, scale = 1;  // the surface's device scale; user to device pixels
  double x = 0, y = 0;       // the box's top-left, whole device pixels
  int w = 0, h = 0;
  RRect local;  // the shape at the origin
};

std::optional<PixelPlacement> placeOnPixels(cairo_t* cr, const RRect& shape, int bytesPerPixel,
                                            std::size_t largest) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy) return std::nullopt;
  PixelPlacement p;
  p.ds = surfaceScale(cr);
  p.scale = m.xx * p.ds;
  double dx = shape.rect.left, dy = shape.rect.top;
  cairo_user_to_device(cr, &dx, &dy);
  const double px = dx * p.ds, py = dy * p.ds;
  if (std::abs(px - std::round(px)) > 0.01 || std::abs(py - std::round(py)) > 0.01)
    return std::nullopt;
  p.x = std::round(px);
  p.y = std::round(py);
  p.w = int(std::ceil(shape.rect.width() * p.scale - 1e-6));
  p.h = int(std::ceil(shape.rect.height() * p.scale - 1e-6));
  const std::size_t bytes =
      std::size_t(std::max(p.w, 0)) * std::size_t(std::max(p.h, 0)) * std::size_t(bytesPerPixel);
  if (p.w <= 0 || p.h <= 0 || bytes > largest) return std::nullopt;
  p.local =
      RRect::make(Rect::fromLTWH(0, 0, shape.rect.width(), shape.rect.height()), shape.radius);
  return p;
}

// Finds or rasterises (with `draw`, on a cleared surface scaled to device
// pixels) the raster of a gradient box or coverage mask and hands it to
// `use` with `cr` in device pixels.
// False when it could not be made.
bool withShapeRaster(cairo_t* cr, const PixelPlacement& at, const std::optional<Gradient>& gradient,
                     double ringWidth, const std::function<void(cairo_t*)>& draw,
                     const std::function<void(cairo_surface_t*)>& use) {
  ShapeRasters& all = shapeRasters();
  std::lock_guard<std::mutex> guard(all.lock);
  auto it = std::find_if(all.entries.begin(), all.entries.end(), [&](const ShapeRaster& r) {
    return r.scale == at.scale && r.ringWidth == ringWidth && sameShape(r.shape, at.local) &&
           r.gradient == gradient;
  });
  if (it == all.entries.end()) {
    const cairo_format_t format = gradient ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_A8;
    CairoSurface surface(cairo_image_surface_create(format, at.w, at.h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
    {
      CairoContext sub(cairo_create(surface.get()));
      cairo_scale(sub.get(), at.scale, at.scale);
      draw(sub.get());
    }
    const std::size_t bytes =
        std::size_t(cairo_image_surface_get_stride(surface.get())) * std::size_t(at.h);
    while (!all.entries.empty() && all.bytes + bytes > kShapeRasterBudget) {
      all.bytes -= all.entries.back().bytes;
      all.entries.pop_back();
    }
    all.entries.push_front(
        ShapeRaster{gradient, ringWidth, at.local, at.scale, std::move(surface), bytes});
    all.bytes += bytes;
    it = all.entries.begin();
  } else if (it != all.entries.begin()) {
    all.entries.splice(all.entries.begin(), all.entries, it);
  }
  CairoSave save(cr);
  cairo_identity_matrix(cr);
  cairo_scale(cr, 1 / at.ds, 1 / at.ds);
  use(it->surface.get());
  return true;
}

// Copies the gradient box from the cache when the box lands on whole
// device pixels under a plain scale; false when it must be drawn.
bool paintGradientRaster(cairo_t* cr, const Gradient& g, const RRect& shape) {
  const auto at = placeOnPixels(cr, shape, 4, kLargestGradient);
  if (!at) return false;
  return withShapeRaster(
      cr, *at, g, 0,
      [&](cairo_t* sub) {
        // No colours: the raster stays clear.
        if (CairoPattern pattern{createGradientPattern(g, at->local.rect)}) {
          addRRectPath(sub, at->local);
          cairo_set_source(sub, pattern.get());
          cairo_fill(sub);
        }
      },
      [&](cairo_surface_t* raster) {
        cairo_set_source_surface(cr, raster, at->x, at->y);
        cairo_rectangle(cr, at->x, at->y, at->w, at->h);
        cairo_fill(cr);
      });
}

// The rounded box, or with `ringWidth` > 0 the ring between its outline
// and the outline that far in, through its cached coverage mask, in the
// colour already set on `cr`; false when it must be drawn.
bool paintShapeMask(cairo_t* cr, const RRect& shape, double ringWidth) {
  const auto at = placeOnPixels(cr, shape, 1, kLargestMask);
  if (!at) return false;
  return withShapeRaster(
      cr, *at, std::nullopt, ringWidth,
      [&](cairo_t* sub) {
        addRRectPath(sub, at->local);
        if (ringWidth > 0) {
          addRRectPath(sub, at->local.inflate(-ringWidth));
          cairo_set_fill_rule(sub, CAIRO_FILL_RULE_EVEN_ODD);
        }
        cairo_fill(sub);
      },
      [&](cairo_surface_t* mask) { cairo_mask_surface(cr, mask, at->x, at->y); });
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
    cairo_set_source_rgba(cr, d.color->r, d.color->g, d.color->b, d.color->a);
    // A plain rectangle is filled box by box anyway.
    if (shape.radius.isZero() || !paintShapeMask(cr, shape, 0)) {
      addRRectPath(cr, shape);
      cairo_fill(cr);
    }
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
    if (b.dashes.empty() && inner.rect.width() > 0 && inner.rect.height() > 0 &&
        paintShapeMask(cr, shape, b.width)) {
      // Copied from the cache.
    } else if (b.dashes.empty() && inner.rect.width() > 0 && inner.rect.height() > 0) {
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
