/*
 * Chooses between two child views during layout, when the available width is known, so a resize
 * needs no rebuild. The view hands its breakpoint to a render node, whose layout stores the index
 * of the chosen child; painting and hit testing then read that index.
 */
#include "ui/shell/banner/width_switch.h"

namespace zevo::ui {
namespace {

class RenderWidthSwitch : public kit::RenderNode {
 public:
  explicit RenderWidthSwitch(double breakpoint) : breakpoint_(breakpoint) {}
  void setBreakpoint(double b) {
    if (b == breakpoint_) return;
    breakpoint_ = b;
    markNeedsLayout();
  }

 protected:
  void performLayout() override {
    // Index 0 is the wide child, matching the order in the view's constructor. With a breakpoint
    // of 460, a maximum of 460 picks 0 and 459.5 picks 1; an unbounded width picks wide.
    chosen_ = constraints().maxWidth >= breakpoint_ ? 0 : 1;
    kit::RenderNode* c = chosen();
    if (!c) {
      setSize(constraints().smallest());
      return;
    }
    layoutChild(*c, constraints());
    c->parentData().offset = {};
    setSize(c->size());
  }
  void performPaint(kit::PaintContext& ctx, kit::Offset offset) override {
    if (kit::RenderNode* c = chosen()) ctx.paintChild(*c, offset);
  }
  // The child sits at offset zero, so the position needs no shift.
  bool hitTestChildren(kit::HitTestResult& result, kit::Offset position) override {
    kit::RenderNode* c = chosen();
    return c && c->hitTest(result, position);
  }

 private:
  kit::RenderNode* chosen() const {
    return chosen_ < children().size() ? children()[chosen_].get() : nullptr;
  }
  double breakpoint_;
  size_t chosen_ = 0;
};

class WidthSwitchView : public kit::MultiChildRenderView {
 public:
  WidthSwitchView(double b, kit::ViewPtr wide, kit::ViewPtr narrow)
      : MultiChildRenderView({std::move(wide), std::move(narrow)}), breakpoint(b) {}
  double breakpoint;
  kit::RenderNodePtr createRenderNode(kit::BuildContext&) const override {
    return std::make_shared<RenderWidthSwitch>(breakpoint);
  }
  void updateRenderNode(kit::BuildContext&, kit::RenderNode& node) const override {
    static_cast<RenderWidthSwitch&>(node).setBreakpoint(breakpoint);
  }
};

}  // namespace

kit::ViewPtr widthSwitch(double breakpoint, kit::ViewPtr wide, kit::ViewPtr narrow) {
  return std::make_shared<WidthSwitchView>(breakpoint, std::move(wide), std::move(narrow));
}

}  // namespace zevo::ui
