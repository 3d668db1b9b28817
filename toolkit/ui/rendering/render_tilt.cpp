/*
 * Paints a subtree through a perspective projection. The children are rendered into a picture at
 * device resolution, the picture's corners go through tiltedPoint, and the picture is warped to
 * them. Picture and warp are cached separately, so a new tilt can reuse the picture and a move by
 * whole pixels can reuse the warp. Without a tilt, or when the projection or warp fails, the
 * children are painted directly.
 */
#include "toolkit/ui/rendering/render_tilt.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ui/painting/decoration.h"

namespace zevo::kit {

std::optional<Offset> tiltedPoint(Offset p, double rx, double ry, double depth) {
  // perspective · rotateX(rx) · rotateY(ry) applied to (x, y, 0, 1).
  const double cx = std::cos(rx), sx = std::sin(rx), cy = std::cos(ry), sy = std::sin(ry);
  const double x = cy * p.x, y = sx * sy * p.x + cx * p.y, z = sx * p.y - cx * sy * p.x;
  const double w = 1 + depth * z;
  // Written as a negation so that a NaN w is rejected too.
  if (!(w > 0)) return std::nullopt;
  return Offset{x / w, y / w};
}

void RenderTilt::setTilt(double rx, double ry, double depth, EdgeInsets overflow) {
  if (rx == rx_ && ry == ry_ && depth == depth_ && overflow == overflow_) return;
  rx_ = rx;
  ry_ = ry;
  depth_ = depth;
  overflow_ = overflow;
  markNeedsPaint();
}

void RenderTilt::performPaint(PaintContext& ctx, Offset offset) {
  auto direct = [&] {
    for (auto& c : children())
      ctx.paintChildWithAlpha(*c, offset + c->parentData().offset, ctx.alpha());
  };
  if (rx_ == 0 && ry_ == 0) {
    picture_.reset();
    warped_.reset();
    return direct();
  }
  cairo_t* cr = ctx.cr();
  const double device = deviceScale(cr);
  const double left = -overflow_.left, top = -overflow_.top;
  const int w = int(std::ceil((size().width + overflow_.horizontal()) * device));
  const int h = int(std::ceil((size().height + overflow_.vertical()) * device));
  if (w <= 0 || h <= 0) return;
  // A change below marks the child; a new tilt alone keeps the picture.
  const bool changedBelow = std::any_of(children().begin(), children().end(),
                                        [](const RenderNodePtr& c) { return c->needsPaint(); });
  if (changedBelow || !picture_ || pictureScale_ != device || !(pictureSize_ == size())) {
    picture_ = CairoSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
    CairoContext sub(cairo_create(picture_.get()));
    cairo_scale(sub.get(), device, device);
    cairo_translate(sub.get(), overflow_.left, overflow_.top);
    PaintContext inner(sub.get());
    RenderNode::performPaint(inner, {0, 0});
    pictureScale_ = device;
    pictureSize_ = size();
    // A new picture may land on the same corners, which the comparison below would take for an
    // unchanged warp.
    warped_.reset();
    ++pictures_;
  }
  // The picture's corners, from the box's top left, then tilted about its centre.
  const Offset centre{size().width / 2, size().height / 2};
  // Measured from the rounded-up pixel size, since the picture can be slightly larger than the
  // box: 100.5 wide at scale 1 without overflow is 101 pixels.
  const double right = left + w / device, bottom = top + h / device;
  std::array<Offset, 4> corners{Offset{left, top}, Offset{right, top}, Offset{right, bottom},
                                Offset{left, bottom}};
  for (Offset& c : corners) {
    const auto p = tiltedPoint(c - centre, rx_, ry_, depth_);
    if (!p) return direct();
    c = offset + centre + *p;
  }
  std::array<Offset, 4> px = cornersInPixels(cr, corners);
  // Corners are compared relative to this whole pixel: a first corner at x = 12.25 gives base 12
  // and remainder 0.25; moved by 3 pixels it gives 15 and 0.25, so the warp is kept.
  const Offset base{std::floor(px[0].x), std::floor(px[0].y)};
  std::array<Offset, 4> relative;
  for (int i = 0; i < 4; ++i) relative[size_t(i)] = px[size_t(i)] - base;
  if (!warped_ || relative != warpedCorners_) {
    warped_ = warpImage(picture_, px);
    if (!warped_) return direct();
    // Stored without the base, which the paint call adds back as its shift.
    warped_->origin = warped_->origin - base;
    warpedCorners_ = relative;
    ++warps_;
  }
  paintWarpedPicture(cr, *warped_, ctx.alpha(), base);
}

}  // namespace zevo::kit
