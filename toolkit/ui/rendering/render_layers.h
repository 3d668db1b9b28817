#pragma once
// Layers a subtree paints into before it reaches its parent: colour filters
// (tints), masks drawn with clearing or alpha operators that only touch the
// layer, and perspective-warped images.

#include <array>
#include <functional>
#include <optional>

#include "toolkit/ui/painting/color_filter.h"
#include "toolkit/ui/rendering/render_image.h"
#include "toolkit/ui/rendering/render_node.h"

namespace zevo::kit {

// Applies `filter` to the layer `cr` holds (an open group or a surface
// painted so far) over `bounds` in user space.
void applyColorFilter(cairo_t* cr, const ColorFilter& filter, const Rect& bounds);

// Runs `draw` in a layer clipped to `bounds` (user space) and composites the
// layer at `alpha`: operators such as CLEAR, IN or DEST_IN inside `draw`
// affect only what `draw` painted, never what lies beneath.
void paintInLayer(cairo_t* cr, const Rect& bounds, const std::function<void(cairo_t*)>& draw, double alpha = 1);

class RenderColorFiltered : public RenderNode {
 public:
  explicit RenderColorFiltered(ColorFilter f) : filter_(f) {}
  void setFilter(const ColorFilter& f);
  bool paintsWithAlpha() const override { return true; }

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  ColorFilter filter_;
};

// Paints its child into a layer the size of its box, then `mask` into the
// same layer (origin at the box's top left): a fade drawn with DEST_IN, a
// hole cut with CLEAR.
class RenderMaskLayer : public RenderNode {
 public:
  using MaskFn = std::function<void(cairo_t* cr, Size size)>;
  explicit RenderMaskLayer(MaskFn mask) : mask_(std::move(mask)) {}
  // The function's results are not compared: every call repaints.
  void setMask(MaskFn mask);
  bool paintsWithAlpha() const override { return true; }

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  MaskFn mask_;
};

// A point mapping of the plane that keeps straight lines straight: maps the
// unit square's corners to any convex quadrilateral.
struct Homography {
  std::array<double, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The map of (0,0) (1,0) (1,1) (0,1) to `q` in that order; none when three
  // corners are on one line.
  static std::optional<Homography> squareToQuad(const std::array<Offset, 4>& q);
  std::optional<Homography> inverted() const;
  Offset apply(Offset p) const;
};

// Draws `image` with its corners at `corners` (top left, top right, bottom
// right, bottom left, in user space), bilinear, anti-aliased at the edges.
// Rendered on the CPU at device resolution: meant for small pictures (a
// tilted cover of about a hundred pixels).
void drawImageWarped(cairo_t* cr, const CairoSurface& image, const std::array<Offset, 4>& corners, double alpha = 1);

// An image whose corners sit at `corners` inside a box of `size`. The warped
// picture is kept while image, corners and scale stay the same.
class RenderWarpedImage : public RenderNode {
 public:
  RenderWarpedImage(ImageRef image, std::array<Offset, 4> corners, Size size)
      : image_(std::move(image)), corners_(corners), size_(size) {}
  void set(ImageRef image, std::array<Offset, 4> corners, Size size);
  bool paintsWithAlpha() const override { return true; }
  int debugWarpCount() const { return warps_; }

 protected:
  void performLayout() override;
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTestSelf(Offset) override { return true; }

 private:
  ImageRef image_;
  std::array<Offset, 4> corners_;
  Size size_;
  CairoSurface cached_;
  double cachedScale_ = 0;
  int warps_ = 0;
};

}  // namespace zevo::kit
