/*
 * Each overload blends its type field by field through the double version, except Color, which
 * hands over to Color::lerp. Here t is not clamped, so a value outside 0 to 1 carries the result
 * past the end points.
 */
#pragma once
// Linear interpolation of the value types implicit animations move between.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/foundation/rrect.h"

namespace zevo::kit {

// Between 10 and 20, t = 0.25 gives 12.5 and t = 1.2 gives 22.
constexpr double lerp(double a, double b, double t) { return a + (b - a) * t; }
constexpr Color lerp(const Color& a, const Color& b, double t) { return Color::lerp(a, b, t); }
constexpr Offset lerp(Offset a, Offset b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
constexpr Size lerp(Size a, Size b, double t) { return {lerp(a.width, b.width, t), lerp(a.height, b.height, t)}; }
constexpr Alignment lerp(Alignment a, Alignment b, double t) { return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)}; }
constexpr EdgeInsets lerp(const EdgeInsets& a, const EdgeInsets& b, double t) {
  return {lerp(a.left, b.left, t), lerp(a.top, b.top, t), lerp(a.right, b.right, t), lerp(a.bottom, b.bottom, t)};
}
constexpr BorderRadius lerp(const BorderRadius& a, const BorderRadius& b, double t) {
  return {lerp(a.topLeft, b.topLeft, t), lerp(a.topRight, b.topRight, t), lerp(a.bottomRight, b.bottomRight, t),
          lerp(a.bottomLeft, b.bottomLeft, t)};
}

}  // namespace zevo::kit
