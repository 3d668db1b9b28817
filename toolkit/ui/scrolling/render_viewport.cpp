/*
 * Lays out and paints scrolled content for three viewports that share one base. Each layout
 * reports the viewport length and scroll range to the ScrollController, reads back the position,
 * which the report may have clamped, and shifts the children by its negative. The base listens to
 * the controller and asks for a new layout when the position differs from the one last laid out.
 * The two list viewports also work out which rows fall in view plus a margin and have their
 * LazyChildManager build them during layout, before the children are laid out.
 */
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

// A null argument gets a fresh controller, which is why layout can dereference controller()
// without a check. The listener compares with laidOutPixels_ so that a position the layout has
// already recorded causes no second pass.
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
  // Taken after clipping, so the extents cover only what is inside both the viewport and the clip
  // already in force.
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
  // A child of 1000 in a viewport of 400 scrolls from 0 to 600; one that fits gets 0 to 0. This
  // call may clamp the position, so pixels() is read after it.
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
  // Rounds up: 10 items in 3 columns give (10 + 2) / 3 = 4 rows.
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

  // The range stays empty with no items or a zero extent, which also avoids dividing by zero
  // below.
  int first = 0, last = -1;
  if (rows > 0 && extent > 0) {
    // With rows of 48, a position of 1000, a viewport of 600 and a margin of 250, the first row is
    // floor(750 / 48) = 15 and the last is ceil(1850 / 48) - 1 = 38, whose top is at 1824.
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
    // The constraints are tight, so the resulting size is not needed. In 3 columns item 7 lands in
    // row 2, column 1.
    k->layout(cell, ParentUsesSize::no);
    k->parentData().offset = along((i / cross) * extent - pixels, (i % cross) * cellCross);
  }
}

RenderMeasuredList::RenderMeasuredList(std::shared_ptr<ScrollController> c, MeasuredLayout l,
                                       ExtentEstimate e, LazyChildManager* m)
    : RenderViewportBase(Axis::vertical, std::move(c)),
      layout_(l),
      estimate_(std::move(e)),
      manager_(m) {}

void RenderMeasuredList::setLayout(const MeasuredLayout& l) {
  if (l == layout_) return;
  // -1 never equals a laid-out width, which is at least 0, so the next layout clears both size
  // tables. A new cacheExtent alone keeps them.
  if (l.itemCount != layout_.itemCount || !(l.padding == layout_.padding)) width_ = -1;
  layout_ = l;
  markNeedsLayout();
}

// Prefers the measured height, then the cached estimate, which is asked for once per row until the
// tables are cleared. Negative answers become 0, because a negative entry means no value.
double RenderMeasuredList::extentOf(int i) {
  const auto k = size_t(i);
  if (measured_[k] >= 0) return measured_[k];
  if (estimates_[k] < 0) estimates_[k] = std::max(0.0, estimate_ ? estimate_(i, width_) : 48.0);
  return estimates_[k];
}

std::optional<RenderMeasuredList::Span> RenderMeasuredList::itemSpan(int i) const {
  // tops_ has one entry more than there are rows: with 3 rows, index 2 still has an end and index
  // 3 has none. Before the first layout it is empty.
  if (i < 0 || size_t(i) + 1 >= tops_.size()) return std::nullopt;
  return Span{tops_[size_t(i)], tops_[size_t(i) + 1] - tops_[size_t(i)]};
}

void RenderMeasuredList::placeRows(double pixels) {
  for (auto& k : children()) {
    const int i = k->parentData().index;
    if (i >= 0 && size_t(i) < tops_.size())
      k->parentData().offset = {layout_.padding.left, tops_[size_t(i)] - pixels};
  }
}

void RenderMeasuredList::performLayout() {
  const BoxConstraints& c = constraints();
  const int count = std::max(0, layout_.itemCount);
  const double width =
      std::max(0.0, (c.maxWidth < kInfinity ? c.maxWidth : 0) - layout_.padding.horizontal());
  if (width != width_ || measured_.size() != size_t(count)) {
    width_ = width;
    measured_.assign(size_t(count), -1);
    estimates_.assign(size_t(count), -1);
  }
  ScrollController& sc = *controller();
  auto computeTops = [&] {
    tops_.resize(size_t(count) + 1);
    double y = layout_.padding.top;
    for (int i = 0; i < count; ++i) {
      tops_[size_t(i)] = y;
      y += extentOf(i);
    }
    tops_[size_t(count)] = y;
  };
  computeTops();
  const double content = tops_.back() + layout_.padding.bottom;
  // Settled once, before rows are measured: a bounded height is filled, an unbounded one takes the
  // content height known so far.
  setSize(c.maxHeight < kInfinity ? Size{c.constrainWidth(c.maxWidth), c.maxHeight}
                                  : c.constrain({c.maxWidth, content}));
  const double viewport = size().height;
  sc.applyViewportDimension(viewport);
  const BoxConstraints row{width, width, 0, kInfinity};
  // Building rows measures them, which can move the rows in view: a few
  // rounds settle it (exact estimates need one).
  for (int round = 0; round < 3; ++round) {
    const double pixels = sc.pixels();
    // The first row in view keeps its place on screen.
    const auto firstInView =
        std::upper_bound(tops_.begin() + 1, tops_.end(), pixels) - tops_.begin() - 1;
    // With tops 0, 50, 100 and end 150, a position of 60 gives row 1, the first whose bottom is
    // past it. A position in the bottom padding is held to the last row.
    const int anchor = count > 0 ? int(std::min<long>(firstInView, count - 1)) : -1;
    const double anchorTop = anchor >= 0 ? tops_[size_t(anchor)] : 0;
    int first = 0, last = -1;
    if (count > 0) {
      const double from = pixels - layout_.cacheExtent,
                   to = pixels + viewport + layout_.cacheExtent;
      first = int(std::upper_bound(tops_.begin() + 1, tops_.end(), from) - tops_.begin()) - 1;
      first = std::clamp(first, 0, count - 1);
      last = int(std::lower_bound(tops_.begin(), tops_.end() - 1, to) - tops_.begin()) - 1;
      last = std::clamp(last, first, count - 1);
    }
    if (manager_) manager_->buildRange(first, last);
    // Sizes are kept only while a row is built: a row built again is
    // measured again, and one out of range counts at its estimate.
    for (int i = 0; i < count; ++i)
      if (i < first || i > last) measured_[size_t(i)] = -1;
    bool moved = false;
    for (auto& k : children()) {
      const int i = k->parentData().index;
      if (i < 0 || i >= count) continue;
      k->layout(row, ParentUsesSize::yes);
      const double h = k->size().height;
      // Compared before measured_ is overwritten, so a new row is checked against its estimate and
      // a kept one against its former height.
      if (h != extentOf(i)) moved = true;
      measured_[size_t(i)] = h;
    }
    const double before = tops_.back();
    computeTops();
    moved = moved || tops_.back() != before;
    const double total = tops_.back() + layout_.padding.bottom;
    sc.applyContentDimensions(0, std::max(0.0, total - viewport));
    if (anchor >= 0 && tops_[size_t(anchor)] != anchorTop) {
      // Rows above the anchor changed height: follow it without a relayout.
      const double target = sc.pixels() + tops_[size_t(anchor)] - anchorTop;
      // If the anchor's top goes from 500 to 530, a position of 520 becomes 550. laidOutPixels_ is
      // set first, clamped as setPixels will clamp it, so the listener sees no difference and asks
      // for no layout.
      laidOutPixels_ = std::clamp(target, sc.minScrollExtent(), sc.maxScrollExtent());
      sc.setPixels(target);
    }
    if (!moved) break;
  }
  laidOutPixels_ = sc.pixels();
  placeRows(laidOutPixels_);
}

}  // namespace zevo::kit
