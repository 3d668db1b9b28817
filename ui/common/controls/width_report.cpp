/*
 * A render proxy lays out its child as usual, then compares the incoming maximum width with the
 * one it saw last and calls back when they differ.
 */
#include "ui/common/controls/width_report.h"

#include <cmath>

#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

class RenderWidthReport : public kit::RenderProxy {
 public:
  std::function<void(double)> changed;

 protected:
  void performLayout() override {
    kit::RenderProxy::performLayout();
    const double w = constraints().maxWidth;
    if (w != last_ && changed) changed(w);
    last_ = w;
  }

 private:
  // NaN compares unequal to every number, so the first layout reports whatever width it gets.
  double last_ = NAN;
};

}  // namespace

kit::ViewPtr widthReport(std::function<void(double)> changed, kit::ViewPtr child) {
  return std::make_shared<kit::NodeView<RenderWidthReport, kit::SingleChildRenderView>>(
      [] { return kit::makeNode<RenderWidthReport>(); },
      [changed = std::move(changed)](RenderWidthReport& n) { n.changed = changed; },
      std::move(child));
}

}  // namespace zevo::ui
