/*
 * Turns the child through a RenderTilt node; the angles, depth and overflow reach it through
 * setTilt in the second closure, so the first one makes it without arguments.
 */
#include "toolkit/ui/widgets/tilted.h"

#include "toolkit/ui/rendering/render_tilt.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {

ViewPtr tilted(double rx, double ry, double depth, ViewPtr child, EdgeInsets overflow) {
  return std::make_shared<NodeView<RenderTilt, SingleChildRenderView>>(
      [] { return makeNode<RenderTilt>(); },
      [rx, ry, depth, overflow](RenderTilt& n) { n.setTilt(rx, ry, depth, overflow); },
      std::move(child));
}

}  // namespace zevo::kit
