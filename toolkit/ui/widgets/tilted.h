#pragma once
// The view of RenderTilt: a child drawn as a plane turned in depth.

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

// The child turned by `rx` radians about its horizontal axis and `ry` about
// its vertical one, about its centre, seen with perspective `depth` (see
// tiltedPoint); `overflow` is the room its paint needs outside its box
// (shadows).
ViewPtr tilted(double rx, double ry, double depth, ViewPtr child, EdgeInsets overflow = {});

}  // namespace zevo::kit
