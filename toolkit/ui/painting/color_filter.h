#pragma once
// A tint applied to what an image or a subtree paints.

#include "toolkit/ui/foundation/color.h"

namespace zevo::kit {

// `srcIn` replaces every colour by `color`, keeping the shape's alpha (a
// monochrome icon); `srcATop` lays `color` over the shape only.
struct ColorFilter {
  enum class Mode { srcIn, srcATop };
  Color color;
  Mode mode = Mode::srcIn;
  static ColorFilter tint(Color c) { return {c, Mode::srcIn}; }
  static ColorFilter overlay(Color c) { return {c, Mode::srcATop}; }
  bool operator==(const ColorFilter&) const = default;
};

}  // namespace zevo::kit
