/*
 * Arranges children inside performLayout, where the real width is known, so crossing a breakpoint
 * moves the same render nodes instead of rebuilding them. Each layout is a pair: a view that
 * carries the options and a render node that measures with them. On a rebuild the view hands its
 * options to the existing node, which asks for a new layout only if they differ.
 */
#include "ui/stats/week_layouts.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/rendering/render_node.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

// Minimum and maximum width are equal, which forces the child to that width, while its height is
// left free for the child to choose.
kit::BoxConstraints widthOnly(double width) {
  return kit::BoxConstraints{width, width, 0, kit::kInfinity};
}

class RenderSideBySide : public kit::RenderNode {
 public:
  explicit RenderSideBySide(SideBySideOptions o) : o_(o) {}
  void setOptions(const SideBySideOptions& o) {
    if (o.breakpoint == o_.breakpoint && o.firstFlex == o_.firstFlex &&
        o.secondFlex == o_.secondFlex && o.gap == o_.gap && o.stackedGap == o_.stackedGap)
      return;
    o_ = o;
    markNeedsLayout();
  }

 protected:
  void performLayout() override {
    const double width = constraints().maxWidth;
    // Without a finite width there is nothing to divide, so the node takes its smallest size and
    // leaves its children without layout.
    if (children().size() != 2 || !std::isfinite(width)) {
      setSize(constraints().smallest());
      return;
    }
    kit::RenderNode& a = *children()[0];
    kit::RenderNode& b = *children()[1];
    if (width >= o_.breakpoint) {
      const double free = std::max(0.0, width - o_.gap);
      // Width 900, gap 20 and flex 3 : 2 leave 880 free: the first child gets 528, the second 352
      // at x = 548. The second takes the remainder, so both widths and the gap add up to the full
      // width. The two flex values must not sum to zero.
      const double wa = free * o_.firstFlex / (o_.firstFlex + o_.secondFlex);
      layoutChild(a, widthOnly(wa));
      layoutChild(b, widthOnly(free - wa));
      // Both children must be laid out before this, as centring the shorter one needs both
      // heights.
      const double height = std::max(a.size().height, b.size().height);
      a.parentData().offset = {0, (height - a.size().height) / 2};
      b.parentData().offset = {wa + o_.gap, (height - b.size().height) / 2};
      setSize({width, height});
    } else {
      layoutChild(a, widthOnly(width));
      layoutChild(b, widthOnly(width));
      a.parentData().offset = {0, 0};
      b.parentData().offset = {0, a.size().height + o_.stackedGap};
      setSize({width, a.size().height + o_.stackedGap + b.size().height});
    }
  }

 private:
  SideBySideOptions o_;
};

class SideBySideView : public kit::MultiChildRenderView {
 public:
  SideBySideView(SideBySideOptions o, kit::ViewPtr a, kit::ViewPtr b)
      : MultiChildRenderView({std::move(a), std::move(b)}), options(o) {}
  SideBySideOptions options;
  kit::RenderNodePtr createRenderNode(kit::BuildContext&) const override {
    return std::make_shared<RenderSideBySide>(options);
  }
  void updateRenderNode(kit::BuildContext&, kit::RenderNode& node) const override {
    // The cast relies on createRenderNode above, which makes exactly this node type.
    static_cast<RenderSideBySide&>(node).setOptions(options);
  }
};

struct ColumnsOptions {
  // Null means one column at any width.
  TwoColumnsRule twoColumns = nullptr;
  double gap = 0;
};

class RenderColumns : public kit::RenderNode {
 public:
  explicit RenderColumns(ColumnsOptions o) : o_(o) {}
  void setOptions(const ColumnsOptions& o) {
    // The rule is compared as a function pointer, so passing the same function again costs no
    // layout.
    if (o.twoColumns == o_.twoColumns && o.gap == o_.gap) return;
    o_ = o;
    markNeedsLayout();
  }

 protected:
  void performLayout() override {
    const double width = constraints().maxWidth;
    if (!std::isfinite(width)) {
      setSize(constraints().smallest());
      return;
    }
    const std::size_t n = children().size();
    // The rule is not asked for fewer than two rows, so a lone row keeps the full width.
    const bool two = n >= 2 && o_.twoColumns && o_.twoColumns(width, n);
    // Rounds up, so an odd row goes left: 5 rows give 3 and 2. With width 800 and gap 24 each
    // column is 388 wide and the right one starts at 412.
    const std::size_t leftRows = two ? (n + 1) / 2 : n;
    const double columnWidth = two ? std::max(0.0, (width - o_.gap) / 2) : width;
    double left = 0, right = 0;
    for (std::size_t i = 0; i < n; ++i) {
      kit::RenderNode& row = *children()[i];
      layoutChild(row, widthOnly(columnWidth));
      const bool onLeft = i < leftRows;
      // `y` is the running height of the row's own column, so rows of different heights stack
      // without affecting the other side. With no rows both stay 0 and so does the height.
      double& y = onLeft ? left : right;
      row.parentData().offset = {onLeft ? 0 : columnWidth + o_.gap, y};
      y += row.size().height;
    }
    setSize({width, std::max(left, right)});
  }

 private:
  ColumnsOptions o_;
};

class ColumnsView : public kit::MultiChildRenderView {
 public:
  ColumnsView(ColumnsOptions o, kit::Children rows)
      : MultiChildRenderView(std::move(rows)), options(o) {}
  ColumnsOptions options;
  kit::RenderNodePtr createRenderNode(kit::BuildContext&) const override {
    return std::make_shared<RenderColumns>(options);
  }
  void updateRenderNode(kit::BuildContext&, kit::RenderNode& node) const override {
    static_cast<RenderColumns&>(node).setOptions(options);
  }
};

}  // namespace

kit::ViewPtr sideBySideOrStacked(SideBySideOptions options, kit::ViewPtr first,
                                 kit::ViewPtr second) {
  return std::make_shared<SideBySideView>(options, std::move(first), std::move(second));
}

kit::ViewPtr rowsInColumns(TwoColumnsRule twoColumns, double gap, std::vector<kit::ViewPtr> rows) {
  return std::make_shared<ColumnsView>(ColumnsOptions{twoColumns, gap}, std::move(rows));
}

}  // namespace zevo::ui
