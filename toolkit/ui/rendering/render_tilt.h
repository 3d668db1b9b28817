#pragma once
// A subtree drawn as a plane turned in depth (a picture leaning towards the
// pointer), over the warp of render_layers: the warped picture in device
// pixels, kept between paints.

#include <array>
#include <optional>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_node.h"

namespace zevo::kit {

// What drawImageWarped draws: the warped picture in the target's pixels, its
// top-left pixel at `origin` (whole pixels).
struct WarpedPicture {
  CairoSurface surface;
  Offset origin;
};
// `image` warped to `pixelCorners` (top left, top right, bottom right,
// bottom left, in the target's pixels); none for a quad that is degenerate or
// far larger than a screen.
std::optional<WarpedPicture> warpImage(const CairoSurface& image,
                                       const std::array<Offset, 4>& pixelCorners);
// `corners` (user space of `cr`) in the target's pixels.
std::array<Offset, 4> cornersInPixels(cairo_t* cr, const std::array<Offset, 4>& corners);
// Paints the picture moved by `shift` whole pixels.
void paintWarpedPicture(cairo_t* cr, const WarpedPicture& picture, double alpha = 1,
                        Offset shift = {});

// Where a plane's point `p` (measured from the turning centre) is drawn,
// measured from the same centre, once the plane is turned by `rx` radians
// about its horizontal axis and then by `ry` about its vertical axis and seen
// with a perspective of `depth` (w = 1 + depth · z; y points down, z into the
// screen). Positive `ry` brings the right edge nearer, negative `rx` the
// bottom edge. None when the point falls behind the eye.
std::optional<Offset> tiltedPoint(Offset p, double rx, double ry, double depth);

// Paints its child as a plane turned in depth about its box's centre (see
// tiltedPoint). The child is drawn once into a picture of its box grown by
// `overflow` (room for its shadows), kept while nothing below changes; the
// warped picture is kept while the tilt and the place within a pixel stay
// the same. Hits use the untransformed box, which the small tilts this serves
// stay within a few pixels of. No tilt paints the child directly.
class RenderTilt : public RenderNode {
 public:
  void setTilt(double rx, double ry, double depth, EdgeInsets overflow = {});
  double turnX() const { return rx_; }
  double turnY() const { return ry_; }
  bool paintsWithAlpha() const override { return true; }
  // Pictures of the child and warps made so far, for tests.
  int debugPictureCount() const { return pictures_; }
  int debugWarpCount() const { return warps_; }

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  double rx_ = 0, ry_ = 0, depth_ = 0;
  EdgeInsets overflow_;
  CairoSurface picture_;
  double pictureScale_ = 0;
  Size pictureSize_;
  std::optional<WarpedPicture> warped_;
  std::array<Offset, 4> warpedCorners_{};  // relative to the whole pixel of the first corner
  int pictures_ = 0, warps_ = 0;
};

}  // namespace zevo::kit
