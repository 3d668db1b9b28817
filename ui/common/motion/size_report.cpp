/*
 * Wraps the child in a render proxy that keeps the size of its last layout and compares it with
 * the new one.
 */
#include "ui/common/motion/size_report.h"

#include <optional>

#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

class RenderSizeReport : public kit::RenderProxy {
 public:
  std::function<void()> changed;

 protected:
  void performLayout() override {
    kit::RenderProxy::performLayout();
    // Read after the proxy's own layout, which determines the size; an equal size makes no call,
    // however often layout runs.
    const kit::Size now = size();
    if (last_ && !(*last_ == now) && changed) changed();
    last_ = now;
  }

 private:
  std::optional<kit::Size> last_;
};

}  // namespace

kit::ViewPtr sizeReport(std::function<void()> changed, kit::ViewPtr child) {
  return std::make_shared<kit::NodeView<RenderSizeReport, kit::SingleChildRenderView>>(
      [] { return kit::makeNode<RenderSizeReport>(); },
      [changed = std::move(changed)](RenderSizeReport& n) { n.changed = changed; },
      std::move(child));
}

}  // namespace zevo::ui
