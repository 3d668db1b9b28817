/*
 * Rebuilds a repaint boundary around the same child view whenever the notifier fires; the
 * builder's captured shared pointer keeps that notifier alive.
 */
#include "ui/common/motion/scroll_layer_wrapper.h"

#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {

kit::ViewPtr scrollLayerWrapper(std::shared_ptr<const kit::ValueNotifier<bool>> settled,
                                kit::ViewPtr child) {
  const kit::ValueNotifier<bool>& source = *settled;
  return kit::listenableBuilder(source, [settled, child](kit::BuildContext&) {
    return kit::repaintBoundary(child, !settled->value());
  });
}

}  // namespace zevo::ui
