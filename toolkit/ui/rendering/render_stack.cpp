/*
 * Lays children over one another in two passes. The first measures the non-positioned children and
 * takes their largest width and height as the stack's size; the second aligns those children and
 * lays out the positioned ones against that size. Offsets are left in each child's ParentData, and
 * painting clips to the box on request.
 */
#include "toolkit/ui/rendering/render_stack.h"

#include <cairo.h>

#include <algorithm>

#include "toolkit/ui/foundation/cairo_handles.h"

namespace zevo::kit {

void RenderStack::setAlignment(Alignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  markNeedsLayout();
}

void RenderStack::setFit(StackFit f) {
  if (f == fit_) return;
  fit_ = f;
  markNeedsLayout();
}

void RenderStack::setClip(bool clip) {
  if (clip == clip_) return;
  clip_ = clip;
  markNeedsPaint();
}

void RenderStack::performLayout() {
  const BoxConstraints& c = constraints();
  BoxConstraints inner = c.loosen();
  if (fit_ == StackFit::expand) inner = BoxConstraints::tight(c.biggest());
  if (fit_ == StackFit::passthrough) inner = c;
  bool anyPlain = false;
  Size s;
  for (auto& k : children()) {
    if (k->parentData().isPositioned()) continue;
    anyPlain = true;
    layoutChild(*k, inner);
    s.width = std::max(s.width, k->size().width);
    s.height = std::max(s.height, k->size().height);
  }
  // With only positioned children, or none, nothing gives a size, so the stack takes the biggest
  // its constraints allow.
  setSize(anyPlain ? s : c.biggest());
  const Size me = size();
  for (auto& k : children()) {
    ParentData& pd = k->parentData();
    if (!pd.isPositioned()) {
      pd.offset = alignment_.inscribe(me, k->size());
      continue;
    }
    BoxConstraints cc;
    // Two opposite edges win over an explicit size: left 10 and right 20 in a width of 100 force
    // 70. An axis with neither keeps the default constraints.
    if (pd.left && pd.right)
      cc.minWidth = cc.maxWidth = std::max(0.0, me.width - *pd.left - *pd.right);
    else if (pd.width)
      cc.minWidth = cc.maxWidth = *pd.width;
    if (pd.top && pd.bottom)
      cc.minHeight = cc.maxHeight = std::max(0.0, me.height - *pd.top - *pd.bottom);
    else if (pd.height)
      cc.minHeight = cc.maxHeight = *pd.height;
    layoutChild(*k, cc);
    const Offset aligned = alignment_.inscribe(me, k->size());
    // The left edge wins, then the right, then the alignment: right 20 with a child 30 wide in 100
    // gives x = 50.
    const double x = pd.left ? *pd.left : pd.right ? me.width - *pd.right - k->size().width : aligned.x;
    const double y = pd.top ? *pd.top : pd.bottom ? me.height - *pd.bottom - k->size().height : aligned.y;
    pd.offset = {x, y};
  }
}

void RenderStack::performPaint(PaintContext& ctx, Offset offset) {
  if (!clip_) return RenderNode::performPaint(ctx, offset);
  CairoSave save(ctx.cr());
  cairo_rectangle(ctx.cr(), offset.x, offset.y, size().width, size().height);
  cairo_clip(ctx.cr());
  RenderNode::performPaint(ctx, offset);
}

bool RenderStack::hitTestChildren(HitTestResult& result, Offset position) {
  // Topmost (last) child first; positioned children may lie outside the
  // stack's box, but a hit counts only inside it (hitTest checked that).
  return RenderNode::hitTestChildren(result, position);
}

}  // namespace zevo::kit
