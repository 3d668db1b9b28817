/*
 * Lays out nodes that wrap one child: each derives the child's constraints from its own, lays the
 * child out and takes its size from the result, with a fallback when there is no child. The
 * setters return early on an equal value and otherwise ask for a new layout. RenderFitted also
 * keeps the scale factors found during layout, which painting and childTransform read later, so
 * layout has to run first.
 */
#include "toolkit/ui/rendering/render_box.h"

#include <cairo.h>

#include <algorithm>

#include "toolkit/ui/foundation/cairo_handles.h"

namespace zevo::kit {

void RenderPadding::setPadding(const EdgeInsets& p) {
  if (p == padding_) return;
  padding_ = p;
  markNeedsLayout();
}

void RenderPadding::performLayout() {
  const EdgeInsets& p = padding_;
  RenderNode* c = child();
  if (!c) {
    setSize({p.horizontal(), p.vertical()});
    return;
  }
  layoutChild(*c, constraints().deflate(p));
  c->parentData().offset = {p.left, p.top};
  setSize({c->size().width + p.horizontal(), c->size().height + p.vertical()});
}

void RenderAlign::setAlignment(Alignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  markNeedsLayout();
}

void RenderAlign::setFactors(std::optional<double> w, std::optional<double> h) {
  if (w == widthFactor_ && h == heightFactor_) return;
  widthFactor_ = w;
  heightFactor_ = h;
  markNeedsLayout();
}

void RenderAlign::performLayout() {
  const BoxConstraints& k = constraints();
  RenderNode* c = child();
  if (!c) {
    setSize({widthFactor_ || !k.hasBoundedWidth() ? 0 : kInfinity,
             heightFactor_ || !k.hasBoundedHeight() ? 0 : kInfinity});
    return;
  }
  layoutChild(*c, k.loosen());
  const Size cs = c->size();
  // A factor wins over the constraints: a child 40 wide with factor 1.5 gives 60. Without one,
  // infinity asks for all the width allowed, and an unbounded width falls back to the child's 40.
  const double w = widthFactor_ ? cs.width * *widthFactor_ : k.hasBoundedWidth() ? kInfinity : cs.width;
  const double h = heightFactor_ ? cs.height * *heightFactor_ : k.hasBoundedHeight() ? kInfinity : cs.height;
  setSize({w, h});
  // Reads size() rather than w and h, which may be infinite.
  c->parentData().offset = alignment_.inscribe(size(), cs);
}

void RenderConstrained::setExtra(const BoxConstraints& c) {
  if (c == extra_) return;
  extra_ = c;
  markNeedsLayout();
}

void RenderConstrained::performLayout() {
  // The incoming constraints win: a tight width of 40 under a maximum of 30 becomes 30.
  const BoxConstraints inner = extra_.enforce(constraints());
  if (RenderNode* c = child()) {
    layoutChild(*c, inner);
    c->parentData().offset = {};
    setSize(c->size());
  } else {
    setSize(inner.constrain({0, 0}));
  }
}

void RenderLimited::setLimits(double w, double h) {
  if (w == maxWidth_ && h == maxHeight_) return;
  maxWidth_ = w;
  maxHeight_ = h;
  markNeedsLayout();
}

void RenderLimited::performLayout() {
  BoxConstraints c = constraints();
  // The outer max keeps the range valid: with a minimum of 50 and a limit of 30, the maximum
  // becomes 50.
  c.maxWidth = std::max(c.minWidth, std::min(c.maxWidth, maxWidth_));
  c.maxHeight = std::max(c.minHeight, std::min(c.maxHeight, maxHeight_));
  if (RenderNode* k = child()) {
    layoutChild(*k, c);
    setSize(k->size());
  } else {
    setSize(c.smallest());
  }
}

void RenderAspectRatio::setRatio(double r) {
  if (r == ratio_) return;
  ratio_ = r;
  markNeedsLayout();
}

void RenderAspectRatio::performLayout() {
  const BoxConstraints& c = constraints();
  const double ratio = ratio_ > 0 ? ratio_ : 1;
  // Width leads and height follows. With ratio 2 in 300 by 100, a width of 300 would need a height
  // of 150, so the height is cut to 100 and the width becomes 200.
  double w = c.hasBoundedWidth() ? c.maxWidth : c.hasBoundedHeight() ? c.maxHeight * ratio : c.minWidth;
  double h = w / ratio;
  if (h > c.maxHeight) {
    h = c.maxHeight;
    w = h * ratio;
  }
  setSize({w, h});
  if (RenderNode* k = child()) layoutChild(*k, BoxConstraints::tight(size()));
}

// Maxima are applied before minima, and the final constrain gives up the ratio if both cannot
// hold. For 400 by 200 with maximum 100 by 100 and minimum height 80: first 100 by 50, then 160 by
// 80, finally 100 by 80.
Size constrainPreservingAspect(const BoxConstraints& c, Size s) {
  if (c.isTight()) return c.smallest();
  if (s.width <= 0 || s.height <= 0) return c.constrain(s);
  double w = s.width, h = s.height;
  const double ratio = w / h;
  if (w > c.maxWidth) { w = c.maxWidth; h = w / ratio; }
  if (h > c.maxHeight) { h = c.maxHeight; w = h * ratio; }
  if (w < c.minWidth) { w = c.minWidth; h = w / ratio; }
  if (h < c.minHeight) { h = c.minHeight; w = h * ratio; }
  return c.constrain({w, h});
}

void RenderFitted::setFit(BoxFit f) {
  if (f == fit_) return;
  fit_ = f;
  markNeedsLayout();
}

void RenderFitted::setAlignment(Alignment a) {
  if (a == alignment_) return;
  alignment_ = a;
  markNeedsLayout();
}

void RenderFitted::performLayout() {
  RenderNode* c = child();
  if (!c) {
    setSize(constraints().smallest());
    return;
  }
  layoutChild(*c, BoxConstraints{});
  const Size cs = c->size();
  setSize(fit_ == BoxFit::scaleDown ? constraints().constrain(cs) : constrainPreservingAspect(constraints(), cs));
  const Size me = size();
  sx_ = sy_ = 1;
  // An empty child keeps scale 1, which avoids dividing by zero.
  if (cs.width > 0 && cs.height > 0) {
    const double rx = me.width / cs.width, ry = me.height / cs.height;
    // A 200 by 100 child in a 100 by 100 box has rx = 0.5 and ry = 1: contain shows it at 100 by
    // 50, cover at 200 by 100 with the overflow clipped when painting.
    switch (fit_) {
      case BoxFit::fill: sx_ = rx; sy_ = ry; break;
      case BoxFit::contain: sx_ = sy_ = std::min(rx, ry); break;
      case BoxFit::cover: sx_ = sy_ = std::max(rx, ry); break;
      case BoxFit::fitWidth: sx_ = sy_ = rx; break;
      case BoxFit::fitHeight: sx_ = sy_ = ry; break;
      case BoxFit::none: break;
      case BoxFit::scaleDown: sx_ = sy_ = std::min(1.0, std::min(rx, ry)); break;
    }
  }
  const Size scaled{cs.width * sx_, cs.height * sy_};
  c->parentData().offset = alignment_.inscribe(me, scaled);
}

Transform2D RenderFitted::childTransform(const RenderNode& c) const {
  const Offset o = c.parentData().offset;
  // Scaling applies first, so the offset stays in the box's own units. This must match the
  // translate and scale in performPaint.
  return Transform2D::translation(o.x, o.y) * Transform2D::scaling(sx_, sy_);
}

void RenderFitted::performPaint(PaintContext& ctx, Offset offset) {
  RenderNode* c = child();
  // A zero scale would put the cairo context into an error state.
  if (!c || sx_ <= 0 || sy_ <= 0) return;
  cairo_t* cr = ctx.cr();
  CairoSave save(cr);
  cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
  cairo_clip(cr);
  const Offset o = offset + c->parentData().offset;
  cairo_translate(cr, o.x, o.y);
  cairo_scale(cr, sx_, sy_);
  ctx.paintChild(*c, {0, 0});
}

}  // namespace zevo::kit

namespace zevo::kit {

void RenderProxy::performLayout() {
  if (RenderNode* c = child()) {
    layoutChild(*c, constraints());
    c->parentData().offset = {};
    setSize(c->size());
  } else {
    setSize(constraints().smallest());
  }
}

}  // namespace zevo::kit
