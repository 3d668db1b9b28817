/*
 * Keeps the capture switch and key for the whole process and renders the layer found through them:
 * flipping the switch rebuilds the boundary, whose node the render function then looks up by key.
 */
#include "ui/common/painters/color_capture.h"

#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {

kit::ValueNotifier<bool>& colorCaptureActive() {
  static auto* active = new kit::ValueNotifier<bool>(false);
  return *active;
}

const kit::GlobalKey& colorCaptureKey() {
  static const auto* key = new kit::GlobalKey();
  return *key;
}

// The same node whether capturing or not, so the content underneath keeps
// its elements when the layer comes and goes.
kit::ViewPtr colorCaptureBoundary(kit::ViewPtr child) {
  return kit::listenableBuilder(colorCaptureActive(), [child](kit::BuildContext&) {
    return kit::keyed(colorCaptureKey(), kit::repaintBoundary(child, colorCaptureActive().value()));
  });
}

kit::RenderNode* colorCaptureLayer() {
  kit::Element* e = colorCaptureKey().currentElement();
  kit::RenderNode* node = e ? e->renderNode() : nullptr;
  // A node under the key is not enough: it also has to be a repaint boundary, which the switch
  // decides.
  return node && node->isRepaintBoundary() ? node : nullptr;
}

kit::CairoSurface renderColorCaptureLayer(double pixelRatio) {
  kit::RenderNode* node = colorCaptureLayer();
  // The negated comparisons also turn away NaN, which `<= 0` would let through.
  if (!node || !(node->size().width > 0) || !(node->size().height > 0) || !(pixelRatio > 0))
    return {};
  return kit::captureNode(*node, pixelRatio);
}

}  // namespace zevo::ui
