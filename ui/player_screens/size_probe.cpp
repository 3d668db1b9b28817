/*
 * Wraps a child in a proxy render node that lays out as usual and then calls back if the resulting
 * size differs from the remembered one.
 */
#include "ui/player_screens/size_probe.h"

#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

class RenderSizeProbe : public kit::RenderProxy {
 public:
  std::function<void(kit::Size)> changed;

 protected:
  void performLayout() override {
    kit::RenderProxy::performLayout();
    if (!(size() == last_) && changed) changed(size());
    last_ = size();
  }

 private:
  // Differs from 0 by 0, so even an empty child is reported at its first layout.
  kit::Size last_{-1, -1};
};

}  // namespace

kit::ViewPtr sizeProbe(std::function<void(kit::Size)> changed, kit::ViewPtr child) {
  return std::make_shared<kit::NodeView<RenderSizeProbe, kit::SingleChildRenderView>>(
      [] { return kit::makeNode<RenderSizeProbe>(); },
      [changed = std::move(changed)](RenderSizeProbe& n) { n.changed = changed; },
      std::move(child));
}

}  // namespace zevo::ui
