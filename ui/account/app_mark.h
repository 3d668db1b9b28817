#pragma once
// The app's mark (the tester emblem's burst) as a view, in one colour.
// Main thread only.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// The pixel size a mark of `size` logical pixels is rasterised at: size ×
// ratio rounded, within 16..256 (a ratio that is not a positive finite
// number counts as 1).
int markRasterKey(double size, double devicePixelRatio);

// The mark in a `size` square, white when no colour is given.
kit::ViewPtr appMark(double size, kit::Color color = kit::kWhite);

}  // namespace zevo::ui
