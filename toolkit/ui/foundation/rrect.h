#pragma once
// Rectangles with a circular radius per corner. Radii larger than the box are
// scaled down together (as CSS does), so a radius of 999 on a short box draws a
// pill and never a self-crossing path.

#include "toolkit/ui/foundation/geometry.h"

typedef struct _cairo cairo_t;

namespace zevo::kit {

struct BorderRadius {
  double topLeft = 0, topRight = 0, bottomRight = 0, bottomLeft = 0;

  static constexpr BorderRadius circular(double r) { return {r, r, r, r}; }
  static constexpr BorderRadius only(double tl, double tr, double br, double bl) { return {tl, tr, br, bl}; }
  static constexpr BorderRadius vertical(double top, double bottom) { return {top, top, bottom, bottom}; }
  constexpr bool isZero() const { return topLeft <= 0 && topRight <= 0 && bottomRight <= 0 && bottomLeft <= 0; }
  constexpr bool operator==(const BorderRadius&) const = default;
};

struct RRect {
  Rect rect;
  BorderRadius radius;  // already clamped by make()

  // Negative radii count as 0; radii that do not fit are scaled by one factor.
  static RRect make(const Rect& rect, const BorderRadius& radius);
  RRect inflate(double d) const;
  bool contains(Offset p) const;
  bool operator==(const RRect&) const = default;
};

// Appends the outline as a new closed sub-path of `cr`.
void addRRectPath(cairo_t* cr, const RRect& r);

}  // namespace zevo::kit
