#pragma once
// Painters of single tools: the image crop dialog's overlay, the
// eyedropper's loupe and the dashed border of an "add" tile.

#include <vector>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_image.h"

namespace zevo::ui {

enum class CropShape { rectangle, circle };

// Dims everything outside the crop frame and draws a rule-of-thirds grid
// (clipped to the frame), the frame and, for rectangles, corner marks.
class CropOverlayPainter : public kit::Painter {
 public:
  CropOverlayPainter(kit::Rect cropRect, CropShape shape)
      : crop_(cropRect), circle_(shape == CropShape::circle) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  kit::Rect crop_;
  bool circle_;
};

// The length of a rectangle crop's corner marks.
double cropCornerMarkLength(const kit::Rect& crop);

// A round loupe centred in its box: the image's pixels around `point`
// (fractions of the image's width and height) enlarged without smoothing,
// a crosshair, and a thick outline in the colour being picked.
class ColorLoupePainter : public kit::Painter {
 public:
  ColorLoupePainter(kit::ImageRef image, kit::Offset point, kit::Color colour)
      : image_(std::move(image)), point_(point), colour_(colour) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  kit::ImageRef image_;
  kit::Offset point_;
  kit::Color colour_;
};

// A dashed rounded border over the whole box: 5 on, 4 off along every
// contour from its start, the last dash cut at the contour's end.
class DashedBorderPainter : public kit::Painter {
 public:
  explicit DashedBorderPainter(kit::Color colour, double radius = 16)
      : colour_(colour), radius_(radius) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  kit::Color colour_;
  double radius_;
};

struct DashInterval {
  double start, end;
};
// The dashes along a contour of `length`: [s, min(s + on, length)] for
// s = 0, period, 2·period, ...
std::vector<DashInterval> dashIntervals(double length, double on = 5, double period = 9);

}  // namespace zevo::ui
