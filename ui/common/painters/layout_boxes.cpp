/*
 * Lays out and paints two boxes and wraps each in a view, which gets one function to make the node
 * and one to hand it new values. The setters return early when nothing changed; otherwise setFade
 * asks for a repaint and setWidths for a new layout. The fade box keeps its cairo mask between
 * paints.
 */
#include "ui/common/painters/layout_boxes.h"

#include <cairo.h>

#include <algorithm>

#include "toolkit/ui/rendering/render_layers.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/painters/painter_math.h"

namespace zevo::ui {

RenderEdgeFadeBox::~RenderEdgeFadeBox() {
  dropMask();
}

void RenderEdgeFadeBox::dropMask() {
  if (mask_) cairo_pattern_destroy(mask_);
  mask_ = nullptr;
  maskHeight_ = 0;
}

// No new layout is needed, as the fade does not alter the size. A mask that bypassing makes
// useless stays until the next performPaint drops it.
void RenderEdgeFadeBox::setFade(EdgeFade fade) {
  const bool bypass = fade == EdgeFade::bypass;
  if (bypass == bypass_) return;
  bypass_ = bypass;
  updateLayer();
  markNeedsPaint();
}

// The faded picture is a layer of its own while it masks: a repaint next
// to it copies the layer instead of masking the child again. Unmasked it is
// painted straight through, and the layer's surface goes.
void RenderEdgeFadeBox::updateLayer() {
  const kit::Size s = size();
  setRepaintBoundary(!bypass_ && child() && s.width > 0 && s.height > 0);
}

void RenderEdgeFadeBox::performLayout() {
  if (kit::RenderNode* c = child()) {
    layoutChild(*c, constraints());
    c->parentData().offset = {};
    setSize(c->size());
  } else {
    setSize(constraints().smallest());
  }
  // This has to follow setSize, because updateLayer decides by the new size.
  updateLayer();
}

void RenderEdgeFadeBox::performPaint(kit::PaintContext& ctx, kit::Offset offset) {
  kit::RenderNode* c = child();
  if (!c) return;
  const kit::Size s = size();
  if (bypass_ || !(s.width > 0) || !(s.height > 0)) {
    dropMask();
    ctx.paintChild(*c, offset);
    return;
  }
  // The stops are fractions of the height, so a new width alone keeps the mask. At 200 px the
  // child is fully visible from y = 16 to 176.
  if (!mask_ || maskHeight_ != s.height) {
    dropMask();
    mask_ = cairo_pattern_create_linear(0, 0, 0, s.height);
    cairo_pattern_add_color_stop_rgba(mask_, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(mask_, 0.08, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(mask_, 0.88, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(mask_, 1, 0, 0, 0, 0);
    maskHeight_ = s.height;
  }
  kit::paintInLayer(
      ctx.cr(), kit::Rect::fromOffsetSize(offset, s),
      [&](cairo_t* cr) {
        kit::PaintContext inner(cr);
        inner.paintChild(*c, offset);
        cairo_save(cr);
        // The mask starts at y = 0, so the origin moves to the box before the source is set; cairo
        // fixes the pattern to the matrix of that moment.
        cairo_translate(cr, offset.x, offset.y);
        // DEST_IN multiplies what is already drawn by the mask's alpha, so it needs a layer that
        // holds only the child; straight on the target it would fade the background too.
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
        cairo_set_source(cr, mask_);
        cairo_rectangle(cr, 0, 0, s.width, s.height);
        cairo_fill(cr);
        cairo_restore(cr);
      },
      ctx.alpha());
}

kit::ViewPtr edgeFadeBox(kit::ViewPtr child, EdgeFade fade) {
  using View = kit::NodeView<RenderEdgeFadeBox, kit::SingleChildRenderView>;
  return std::make_shared<View>([fade] { return kit::makeNode<RenderEdgeFadeBox>(fade); },
                                [fade](RenderEdgeFadeBox& n) { n.setFade(fade); },
                                std::move(child));
}

void RenderEqualHeightRow::setWidths(double a, double b) {
  if (a == a_ && b == b_) return;
  a_ = a;
  b_ = b;
  markNeedsLayout();
}

void RenderEqualHeightRow::performLayout() {
  if (children().size() < 2) {
    setSize(constraints().smallest());
    return;
  }
  kit::RenderNode& first = *children()[0];
  kit::RenderNode& second = *children()[1];
  const double a = std::max(finiteOrZero(a_), 0.0), b = std::max(finiteOrZero(b_), 0.0);
  // An exact width with unbounded height yields each child's natural height.
  layoutChild(first, kit::BoxConstraints{a, a, 0, kit::kInfinity});
  layoutChild(second, kit::BoxConstraints{b, b, 0, kit::kInfinity});
  // With natural heights of 80 and 120 H is 120, and only the first child is laid out a second
  // time.
  const double H = std::max(first.size().height, second.size().height);
  // The lower child is laid out again at the taller one's height.
  if (first.size().height < H) layoutChild(first, kit::BoxConstraints{a, a, H, kit::kInfinity});
  if (second.size().height < H) layoutChild(second, kit::BoxConstraints{b, b, H, kit::kInfinity});
  first.parentData().offset = {0, 0};
  second.parentData().offset = {a + kGap, 0};
  setSize({a + kGap + b, H});
}

kit::ViewPtr equalHeightRow(kit::ViewPtr first, kit::ViewPtr second, double firstWidth,
                            double secondWidth) {
  using View = kit::NodeView<RenderEqualHeightRow, kit::MultiChildRenderView>;
  return std::make_shared<View>(
      [firstWidth, secondWidth] {
        return kit::makeNode<RenderEqualHeightRow>(firstWidth, secondWidth);
      },
      [firstWidth, secondWidth](RenderEqualHeightRow& n) { n.setWidths(firstWidth, secondWidth); },
      std::vector<kit::ViewPtr>{std::move(first), std::move(second)});
}

}  // namespace zevo::ui
