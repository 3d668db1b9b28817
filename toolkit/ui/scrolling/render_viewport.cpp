#include "toolkit/ui/scrolling/render_viewport.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ui/foundation/cairo_handles.h"

namespace zevo::kit {

RenderViewportBase::RenderViewportBase(Axis axis, std::shared_ptr<ScrollController> c) : axis_(axis) {
  setController(std::move(c));
}

RenderViewportBase::~RenderViewportBase() = default;

void RenderViewportBase::setController(std::shared_ptr<ScrollController> c) {
  if (c == controller_) return;
  sub_.cancel();
  controller_ = std::move(c);
  if (!controller_) controller_ = std::make_shared<ScrollController>();
  sub_ = controller_->listen([this] {
    if (controller_->pixels() != laidOutPixels_) markNeedsLayout();
  });
  markNeedsLayout();
}

void RenderViewportBase::setAxis(Axis a) {
  if (a == axis_) return;
  axis_ = a;
  markNeedsLayout();
}

void RenderViewportBase::performPaint(PaintContext& ctx, Offset offset) {
  cairo_t* cr = ctx.cr();
  CairoSave save(cr);
  cairo_rectangle(cr, offset.x, offset.y, size().width, size().height);
  cairo_clip(cr);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  const Rect visible{x1, y1, x2, y2};
  for (auto& c : children()) {
    const Offset at = offset + c->parentData().offset;
    if (!Rect::fromOffsetSize(at, c->size()).overlaps(visible)) continue;  // in the cache margin
    ctx.paintChild(*c, at);
  }
}

void RenderScrollViewport::performLayout() {
  const BoxConstraints& c = constraints();
  RenderNode* k = child();
  const bool vertical = axis() == Axis::vertical;
  BoxConstraints inner = vertical ? BoxConstraints{c.minWidth, c.maxWidth, 0, kInfinity}
                                  : BoxConstraints{0, kInfinity, c.minHeight, c.maxHeight};
  Size childSize;
  if (k) {
    layoutChild(*k, inner);
    childSize = k->size();
  }
  setSize(c.constrain(childSize));
  ScrollController& sc = *controller();
  sc.applyViewportDimension(mainOf(size()));
  sc.applyContentDimensions(0, std::max(0.0, mainOf(childSize) - mainOf(size())));
  laidOutPixels_ = sc.pixels();
  if (k) k->parentData().offset = along(-laidOutPixels_, 0);
}

void RenderLazyList::setLayout(const LazyLayout& l) {
  if (l == layout_) return;
  layout_ = l;
  markNeedsLayout();
}

void RenderLazyList::performLayout() {
  const BoxConstraints& c = constraints();
  const int cross = std::max(1, layout_.crossAxisCount);
  const int count = std::max(0, layout_.itemCount);
  const int rows = (count + cross - 1) / cross;
  const double extent = std::max(0.0, layout_.itemExtent);
  const double content = rows * extent;
  const bool vertical = axis() == Axis::vertical;
  // Unbounded on the main axis the list is as long as its content.
  Size s = vertical ? Size{c.constrainWidth(c.maxWidth < kInfinity ? c.maxWidth : 0), c.constrainHeight(content)}
                    : Size{c.constrainWidth(content), c.constrainHeight(c.maxHeight < kInfinity ? c.maxHeight : 0)};
  setSize(s);
  const double viewport = mainOf(size());
  ScrollController& sc = *controller();
  sc.applyViewportDimension(viewport);
  sc.applyContentDimensions(0, std::max(0.0, content - viewport));
  const double pixels = sc.pixels();
  laidOutPixels_ = pixels;

  int first = 0, last = -1;
  if (rows > 0 && extent > 0) {
    const int firstRow = std::max(0, int(std::floor((pixels - layout_.cacheExtent) / extent)));
    const int lastRow =
        std::min(rows - 1, int(std::ceil((pixels + viewport + layout_.cacheExtent) / extent)) - 1);
    first = firstRow * cross;
    last = std::min(count - 1, (lastRow + 1) * cross - 1);
    if (lastRow < firstRow) last = -1;
  }
  if (manager_) manager_->buildRange(first, last);

  const double cellCross = crossOf(size()) / cross;
  const BoxConstraints cell = vertical ? BoxConstraints::tightFor(cellCross, extent)
                                       : BoxConstraints::tightFor(extent, cellCross);
  for (auto& k : children()) {
    const int i = k->parentData().index;
    k->layout(cell, ParentUsesSize::no);
    k->parentData().offset = along((i / cross) * extent - pixels, (i % cross) * cellCross);
  }
}

}  // namespace zevo::kit
