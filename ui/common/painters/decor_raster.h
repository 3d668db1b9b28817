#pragma once
// Fast drawing of the decorative waves on the surface's own pixel grid. A
// frame of a large tile draws three strands, a blurred under-glow and two
// glows that together cover most of the box; drawn through Cairo's stroker,
// blur and radial gradients that costs many milliseconds, here a fraction
// of one. Used only while the user-to-pixel transform is a plain scale and
// shift (no rotation or mirroring).

#include <cairo.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/color.h"

namespace zevo::ui::decor_raster {

// User space to surface pixels: px = x·sx + ox, py = y·sy + oy.
struct PixelSpace {
  double sx = 1, sy = 1, ox = 0, oy = 0;
  // The clip in pixels.
  double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
};
std::optional<PixelSpace> pixelSpaceOf(cairo_t* cr);

// The pixels `cr` draws on, where a solid colour through an A8 mask can be
// composited by hand with the bytes Cairo's own compositing gives: an ARGB32
// image drawn on directly (no group, no device offset or scale), the OVER
// operator and a clip of whole pixels in one rectangle; and a processor
// with AVX2, where the hand-made loop is twice Cairo's speed.
struct DirectPixels {
  cairo_surface_t* surface = nullptr;
  std::uint8_t* data = nullptr;
  int stride = 0;
  int clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;  // pixels
};
std::optional<DirectPixels> directPixelsOf(cairo_t* cr);

// `colour` at alpha a composited OVER through `mask` (A8) whose pixel
// (0, 0) lies at pixel (x, y), within the clip; the rows of the mask are
// read only within spans[row] (first and past-last column) when given.
void overSolidMask(const DirectPixels& px, cairo_surface_t* mask, int x, int y, kit::Color colour,
                   double a, const std::vector<std::pair<int, int>>* spans = nullptr);

// What a strand's paint keeps for the next frame's: its colours along a row
// as Cairo paints them from its gradient (the gradient runs across only),
// while the gradient, the transform and the columns stay; where each pixel
// column falls on the polyline while the columns and the samples' spacing
// stay; the blurred band's profile while its widths stay. Without one, all
// are made afresh.
class StrandCache {
 public:
  int lineBuilds() const { return lineBuilds_; }

 private:
  friend struct StrandCacheAccess;
  std::vector<double> lineKey_, profileKey_, columnsKey_;
  std::vector<std::uint32_t> line_;  // pixel columns [0, end of the strand)
  std::vector<std::uint8_t> profile_;
  std::vector<int> segments_;  // each pixel column's segment of the polyline
  std::vector<double> along_;  // and where along it the column's centre lies, 0..1
  int lineBuilds_ = 0;
};

// A polyline sampled every `step` user px from x = 0 (the last sample may be
// cut at `width`), stroked `width` px wide; blurred with a Gaussian of
// `sigma` user px when sigma > 0. It is drawn column by column: each pixel
// column gets the stroke's band (its vertical thickness on the local slope)
// around the line's height, exact per row, or that band's Gaussian profile.
// The strands run nearly level, so the column profile is the stroke's own;
// the round caps are left out (the strands' shader is transparent at both
// ends). Composites the current source of `cr` through it; `cache`, when
// given, is kept from this strand's last frame.
void maskStrand(cairo_t* cr, const PixelSpace& px, const std::vector<double>& ys, double step,
                double boxWidth, double strokeWidth, double sigma, StrandCache* cache = nullptr);

// The alpha ramp of a decorative glow (1, 0.52, 0.14, 0 at radius 0, 0.45,
// 0.78, 1) on an ellipse in pixels, kept while the quantised radii stay.
class GlowMask {
 public:
  // Composites `colour` at alpha a through the ellipse of radii rx, ry (user
  // px) centred at (cx, cy); the centre is taken to the nearest pixel and
  // the radii to whole pixels.
  void paint(cairo_t* cr, const PixelSpace& px, double cx, double cy, double rx, double ry,
             kit::Color colour, double a);
  int rebuilds() const { return rebuilds_; }

 private:
  kit::CairoSurface image_;  // its bytes reused for the next radii while only this holds it
  std::vector<std::pair<int, int>> spans_;  // each row's columns inside the ellipse
  int rx_ = -1, ry_ = -1;
  int rebuilds_ = 0;
};

}  // namespace zevo::ui::decor_raster
