#pragma once
// A decoded picture drawn into its box: a source rectangle of the image,
// fitted (BoxFit) and aligned, with a choice of sampling filter.

#include <memory>
#include <optional>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/painting/color_filter.h"
#include "toolkit/ui/rendering/render_box.h"

namespace zevo::kit {

// A shared, immutable decoded image (an ARGB32 Cairo image surface).
using ImageRef = std::shared_ptr<const CairoSurface>;

// Wraps a surface, taking one reference of its own.
ImageRef shareImage(cairo_surface_t* surface);

// low: bilinear, for pictures decoded near the size they are shown at.
enum class FilterQuality { nearest, good, low };

struct ImageOptions {
  std::optional<double> width, height;  // the box; unset: the image's size
  std::optional<Rect> source;           // in image pixels; unset: all of it
  BoxFit fit = BoxFit::contain;
  Alignment alignment = Alignment::center();
  FilterQuality filter = FilterQuality::good;
  double opacity = 1;
  std::optional<ColorFilter> colorFilter;  // a tint of the picture
  bool operator==(const ImageOptions&) const = default;
};

class RenderImage : public RenderNode {
 public:
  RenderImage(ImageRef image, ImageOptions options) : image_(std::move(image)), options_(options) {}
  void setImage(ImageRef image);
  void setOptions(const ImageOptions& o);
  bool paintsWithAlpha() const override { return true; }

 protected:
  void performLayout() override;
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTestSelf(Offset) override { return true; }

 private:
  Rect sourceRect() const;
  ImageRef image_;
  ImageOptions options_;
};

}  // namespace zevo::kit
