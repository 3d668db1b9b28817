#pragma once
// Small render trees for the rendering tests: fixed-size boxes, filled
// boxes and stack placement.

#include <memory>

#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_effects.h"

namespace zevo::kit::testing {

inline RenderNodePtr sized(double w, double h) {
  return makeNode<RenderConstrained>(BoxConstraints::tightFor(w, h));
}

// A w × h box filled with `c`, its corners rounded by `radius`.
inline std::shared_ptr<RenderDecorated> box(Color c, double w, double h, double radius = 0) {
  auto n = makeNode<RenderDecorated>(
      BoxDecoration{.color = c, .borderRadius = BorderRadius::circular(radius)});
  n->appendChild(sized(w, h));
  return n;
}

// `n` placed at (l, t) in a stack.
inline RenderNodePtr at(RenderNodePtr n, double l, double t) {
  n->parentData().left = l;
  n->parentData().top = t;
  return n;
}

}  // namespace zevo::kit::testing
