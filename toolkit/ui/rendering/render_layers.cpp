/*
 * Paints through intermediate pictures in two ways. The filter and mask nodes collect their
 * children in a Cairo group, alter it there and lay it down once with the inherited alpha. Warped
 * images use a homography from the unit square to a quad, inverted so that warpInto can look up
 * the image colour for a target pixel. Warping runs pixel by pixel on the CPU, so it is split from
 * painting the result, and RenderWarpedImage keeps its last warp for reuse.
 */
#include "toolkit/ui/rendering/render_layers.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "toolkit/ui/painting/decoration.h"
#include "toolkit/ui/rendering/render_tilt.h"

namespace zevo::kit {

// Both operators go by the alpha already in the target, so that should be a layer holding only the
// content to tint. Half-transparent red on opaque blue leaves half-transparent red with srcIn, and
// an opaque even mix otherwise.
void applyColorFilter(cairo_t* cr, const ColorFilter& f, const Rect& bounds) {
  CairoSave save(cr);
  cairo_set_operator(cr, f.mode == ColorFilter::Mode::srcIn ? CAIRO_OPERATOR_IN : CAIRO_OPERATOR_ATOP);
  cairo_set_source_rgba(cr, f.color.r, f.color.g, f.color.b, f.color.a);
  cairo_rectangle(cr, bounds.left, bounds.top, bounds.width(), bounds.height());
  cairo_fill(cr);
}

// Lays the finished group down once, so overlapping shapes fade as one and operators used in draw
// do not touch what is behind. draw is skipped when alpha or bounds leave nothing to show, and
// must pop any group it pushes.
void paintInLayer(cairo_t* cr, const Rect& bounds, const std::function<void(cairo_t*)>& draw, double alpha) {
  if (alpha <= 0 || bounds.width() <= 0 || bounds.height() <= 0) return;
  CairoSave save(cr);
  // Clipping before the push also limits the group's surface to the bounds.
  cairo_rectangle(cr, bounds.left, bounds.top, bounds.width(), bounds.height());
  cairo_clip(cr);
  cairo_push_group(cr);
  draw(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

// ---- colour filter and mask layers ----

void RenderColorFiltered::setFilter(const ColorFilter& f) {
  if (f == filter_) return;
  filter_ = f;
  markNeedsPaint();
}

void RenderColorFiltered::performPaint(PaintContext& ctx, Offset offset) {
  const Rect box = Rect::fromOffsetSize(offset, size());
  paintInLayer(
      ctx.cr(), box,
      [&](cairo_t* cr) {
        // The outer alpha is not handed to the children, because paintInLayer applies it to the
        // whole layer; doing both would fade them twice.
        PaintContext inner(cr);
        for (auto& c : children()) inner.paintChild(*c, offset + c->parentData().offset);
        applyColorFilter(cr, filter_, box);
      },
      ctx.alpha());
}

void RenderMaskLayer::setMask(MaskFn mask) {
  mask_ = std::move(mask);
  markNeedsPaint();
}

void RenderMaskLayer::performPaint(PaintContext& ctx, Offset offset) {
  paintInLayer(
      ctx.cr(), Rect::fromOffsetSize(offset, size()),
      [&](cairo_t* cr) {
        PaintContext inner(cr);
        for (auto& c : children()) inner.paintChild(*c, offset + c->parentData().offset);
        if (!mask_) return;
        CairoSave save(cr);
        // The mask draws in box coordinates. No operator is chosen here, so whether it cuts or
        // covers the children is up to mask_.
        cairo_translate(cr, offset.x, offset.y);
        mask_(cr, size());
      },
      ctx.alpha());
}

// ---- perspective ----

std::optional<Homography> Homography::squareToQuad(const std::array<Offset, 4>& q) {
  // The unit square's corners (0,0), (1,0), (1,1) and (0,1) go to q[0], q[1], q[2] and q[3], so
  // the order of the corners matters.
  const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y, x2 = q[2].x, y2 = q[2].y, x3 = q[3].x,
               y3 = q[3].y;
  const double dx1 = x1 - x2, dx2 = x3 - x2, dx3 = x0 - x1 + x2 - x3;
  const double dy1 = y1 - y2, dy2 = y3 - y2, dy3 = y0 - y1 + y2 - y3;
  double g = 0, h = 0;
  // A parallelogram has both sums zero and stays affine. For the quad (0,0), (100,0), (75,100),
  // (25,100), g is 0 and h is 1, and the square's centre lands at (50, 66.7), nearer the narrow
  // side.
  if (std::abs(dx3) > 1e-12 || std::abs(dy3) > 1e-12) {
    const double den = dx1 * dy2 - dx2 * dy1;
    if (std::abs(den) < 1e-12) return std::nullopt;
    g = (dx3 * dy2 - dx2 * dy3) / den;
    h = (dx1 * dy3 - dx3 * dy1) / den;
  }
  Homography out;
  out.m = {x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1};
  if (!out.inverted()) return std::nullopt;
  return out;
}

std::optional<Homography> Homography::inverted() const {
  const auto& a = m;
  const double c00 = a[4] * a[8] - a[5] * a[7], c01 = a[5] * a[6] - a[3] * a[8], c02 = a[3] * a[7] - a[4] * a[6];
  const double det = a[0] * c00 + a[1] * c01 + a[2] * c02;
  // The negated test refuses a NaN determinant as well as a tiny one.
  if (!(std::abs(det) > 1e-12)) return std::nullopt;
  Homography r;
  r.m = {c00 / det,
         (a[2] * a[7] - a[1] * a[8]) / det,
         (a[1] * a[5] - a[2] * a[4]) / det,
         c01 / det,
         (a[0] * a[8] - a[2] * a[6]) / det,
         (a[2] * a[3] - a[0] * a[5]) / det,
         c02 / det,
         (a[1] * a[6] - a[0] * a[7]) / det,
         (a[0] * a[4] - a[1] * a[3]) / det};
  return r;
}

Offset Homography::apply(Offset p) const {
  const double w = m[6] * p.x + m[7] * p.y + m[8];
  return {(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
}

namespace {

// An ARGB32 image surface with the pixels of `src` (itself when it is one).
CairoSurface argbCopy(const CairoSurface& src) {
  cairo_surface_t* s = src.get();
  if (cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32) {
    // This path shares the pixels of src, so the result is for reading only. The flush completes
    // pending drawing before the memory is read.
    cairo_surface_flush(s);
    return CairoSurface(cairo_surface_reference(s));
  }
  // Only image surfaces have a known size here; anything else is drawn empty.
  const bool image = cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE;
  const int w = image ? cairo_image_surface_get_width(s) : 0, h = image ? cairo_image_surface_get_height(s) : 0;
  CairoSurface out(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1)));
  CairoContext cr(cairo_create(out.get()));
  cairo_set_source_surface(cr.get(), s, 0, 0);
  cairo_paint(cr.get());
  cairo_surface_flush(out.get());
  return out;
}

// Fills `target` (ARGB32, its pixel (0,0) at `origin` in the quad's space)
// with the image mapped by `toImage` (quad space → unit square).
void warpInto(cairo_surface_t* target, Offset origin, const CairoSurface& image, const Homography& toUnit) {
  CairoSurface src = argbCopy(image);
  const int sw = cairo_image_surface_get_width(src.get()), sh = cairo_image_surface_get_height(src.get());
  if (sw <= 0 || sh <= 0) return;
  const auto* sdata = cairo_image_surface_get_data(src.get());
  const int sstride = cairo_image_surface_get_stride(src.get());
  auto texel = [&](int x, int y) {
    x = std::clamp(x, 0, sw - 1);
    y = std::clamp(y, 0, sh - 1);
    return reinterpret_cast<const std::uint32_t*>(sdata + size_t(y) * sstride)[x];
  };
  // Cairo has to finish its own drawing before the pixels are written directly, and mark_dirty
  // tells it of the change afterwards.
  cairo_surface_flush(target);
  auto* tdata = cairo_image_surface_get_data(target);
  const int tw = cairo_image_surface_get_width(target), th = cairo_image_surface_get_height(target);
  const int tstride = cairo_image_surface_get_stride(target);
  for (int y = 0; y < th; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(tdata + size_t(y) * tstride);
    for (int x = 0; x < tw; ++x) {
      const Offset p{origin.x + x + 0.5, origin.y + y + 0.5};
      const Offset uv = toUnit.apply(p);
      // Distance to the nearest edge in pixels, from the local rate of
      // change of u and v: a one-pixel anti-aliased border.
      const Offset ux = toUnit.apply(p + Offset{1, 0}) - uv, uy = toUnit.apply(p + Offset{0, 1}) - uv;
      // Where u changes by 0.01 per pixel, u = 0.002 lies 0.2 pixels inside and gets coverage 0.7.
      // The lower limit avoids a division by zero.
      const double gu = std::max(std::hypot(ux.x, uy.x), 1e-9), gv = std::max(std::hypot(ux.y, uy.y), 1e-9);
      const double edge = std::min({uv.x / gu, (1 - uv.x) / gu, uv.y / gv, (1 - uv.y) / gv});
      const double coverage = std::clamp(edge + 0.5, 0.0, 1.0);
      if (coverage <= 0) {
        row[x] = 0;
        continue;
      }
      // Texel centres sit at half units, hence the shift: u = 0.5 across 4 pixels gives fx 1.5, an
      // even blend of texels 1 and 2.
      const double fx = std::clamp(uv.x, 0.0, 1.0) * sw - 0.5, fy = std::clamp(uv.y, 0.0, 1.0) * sh - 0.5;
      const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
      const double ax = fx - ix, ay = fy - iy;
      const std::uint32_t c00 = texel(ix, iy), c10 = texel(ix + 1, iy), c01 = texel(ix, iy + 1),
                          c11 = texel(ix + 1, iy + 1);
      std::uint32_t out = 0;
      // ARGB32 is premultiplied, so all four bytes can be blended and scaled by coverage alike.
      for (int shift = 0; shift < 32; shift += 8) {
        auto ch = [shift](std::uint32_t c) { return double((c >> shift) & 0xFF); };
        const double top = ch(c00) + (ch(c10) - ch(c00)) * ax, bottom = ch(c01) + (ch(c11) - ch(c01)) * ax;
        const double v = (top + (bottom - top) * ay) * coverage;
        out |= std::uint32_t(std::clamp(std::lround(v), 0L, 255L)) << shift;
      }
      row[x] = out;
    }
  }
  cairo_surface_mark_dirty(target);
}

}  // namespace

// Cairo's device coordinates leave out the surface's own scale, so ss is applied on top: with ss 2
// and a translation of 10, a corner at x 5 ends at pixel 30.
std::array<Offset, 4> cornersInPixels(cairo_t* cr, const std::array<Offset, 4>& corners) {
  const double ss = surfaceScale(cr);
  std::array<Offset, 4> px;
  for (int i = 0; i < 4; ++i) {
    double x = corners[size_t(i)].x, y = corners[size_t(i)].y;
    cairo_user_to_device(cr, &x, &y);
    px[size_t(i)] = {x * ss, y * ss};
  }
  return px;
}

// Takes corners in pixels, as cornersInPixels returns them. The result is tied to no Cairo
// context, so a caller can keep it and paint it again, moved by a shift.
std::optional<WarpedPicture> warpImage(const CairoSurface& image, const std::array<Offset, 4>& px) {
  if (!image) return std::nullopt;
  const auto map = Homography::squareToQuad(px);
  if (!map) return std::nullopt;
  const auto toUnit = map->inverted();
  if (!toUnit) return std::nullopt;
  double left = px[0].x, right = px[0].x, top = px[0].y, bottom = px[0].y;
  for (const Offset& p : px) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  // The whole-number origin lets the picture land pixel on pixel, and the margin leaves room for
  // the soft border: corners from 10.4 to 50.2 give left 9 and width 44.
  left = std::floor(left) - 1;
  top = std::floor(top) - 1;
  const int w = int(std::ceil(right - left)) + 2, h = int(std::ceil(bottom - top)) + 2;
  // A quad far larger than any screen is a caller's mistake, not a picture.
  if (w <= 0 || h <= 0 || double(w) * h > 16e6) return std::nullopt;
  WarpedPicture out{CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)), {left, top}};
  warpInto(out.surface.get(), out.origin, image, *toUnit);
  return out;
}

void paintWarpedPicture(cairo_t* cr, const WarpedPicture& picture, double alpha, Offset shift) {
  if (!picture.surface || alpha <= 0) return;
  const double ss = surfaceScale(cr);
  CairoSave save(cr);
  // The corners already went through the matrix, so it must not apply again. One unit is now one
  // surface pixel, the measure of origin and shift.
  cairo_identity_matrix(cr);
  cairo_scale(cr, 1 / ss, 1 / ss);
  cairo_set_source_surface(cr, picture.surface.get(), picture.origin.x + shift.x, picture.origin.y + shift.y);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint_with_alpha(cr, alpha);
}

// Warps anew on each call that draws; to repeat a still picture, keep the result of warpImage
// instead.
void drawImageWarped(cairo_t* cr, const CairoSurface& image, const std::array<Offset, 4>& corners, double alpha) {
  if (!image || alpha <= 0) return;
  if (const auto picture = warpImage(image, cornersInPixels(cr, corners))) paintWarpedPicture(cr, *picture, alpha);
}

void RenderWarpedImage::set(ImageRef image, std::array<Offset, 4> corners, Size size) {
  if (image == image_ && corners == corners_ && size == size_) return;
  const bool resized = size != size_;
  image_ = std::move(image);
  corners_ = corners;
  size_ = size;
  // performPaint compares only the scale, so a warp of the old content has to be dropped here.
  cached_ = CairoSurface();
  if (resized) markNeedsLayout();
  markNeedsPaint();
}

void RenderWarpedImage::performLayout() { setSize(constraints().constrain(size_)); }

void RenderWarpedImage::performPaint(PaintContext& ctx, Offset offset) {
  if (!image_) return;
  cairo_t* cr = ctx.cr();
  const double scale = deviceScale(cr);
  // Offset and alpha are not part of the cached picture, so moving or fading the node reuses it.
  // At scale 1.5 a 100 by 40 box is warped into 150 by 60 pixels, and parts of the quad outside
  // the box are cut off.
  if (!cached_ || scale != cachedScale_) {
    const int w = int(std::ceil(size().width * scale)), h = int(std::ceil(size().height * scale));
    if (w <= 0 || h <= 0) return;
    std::array<Offset, 4> px;
    for (int i = 0; i < 4; ++i) px[size_t(i)] = corners_[size_t(i)] * scale;
    const auto map = Homography::squareToQuad(px);
    const auto toUnit = map ? map->inverted() : std::nullopt;
    if (!toUnit) return;
    cached_ = CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    warpInto(cached_.get(), {0, 0}, *image_, *toUnit);
    cachedScale_ = scale;
    ++warps_;
  }
  CairoSave save(cr);
  cairo_translate(cr, offset.x, offset.y);
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_source_surface(cr, cached_.get(), 0, 0);
  cairo_paint_with_alpha(cr, ctx.alpha());
}

}  // namespace zevo::kit
