#pragma once
// Children on top of each other. Non-positioned children size the stack;
// positioned ones are placed by their edges (ParentData left/top/...).

#include "toolkit/ui/rendering/render_node.h"

namespace zevo::kit {

enum class StackFit { loose, expand, passthrough };

class RenderStack : public RenderNode {
 public:
  explicit RenderStack(Alignment a = Alignment::topLeft(), StackFit fit = StackFit::loose)
      : alignment_(a), fit_(fit) {}
  void setAlignment(Alignment a);
  void setFit(StackFit f);
  void setClip(bool clip);

 protected:
  void performLayout() override;
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTestChildren(HitTestResult& result, Offset position) override;

 private:
  Alignment alignment_;
  StackFit fit_;
  bool clip_ = false;
};

}  // namespace zevo::kit
