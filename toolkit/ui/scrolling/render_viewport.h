#pragma once
// Viewports: nodes that show a window of content at a scroll position.
// RenderScrollViewport scrolls one child laid out without a main-axis limit;
// RenderLazyList lays out and keeps only the rows that are visible (plus a
// cache margin), asking its manager to build them during layout.

#include <memory>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/rendering/render_flex.h"
#include "toolkit/ui/scrolling/scroll_controller.h"

namespace zevo::kit {

class RenderViewportBase : public RenderNode {
 public:
  RenderViewportBase(Axis axis, std::shared_ptr<ScrollController> c);
  ~RenderViewportBase() override;
  void setController(std::shared_ptr<ScrollController> c);
  ScrollController* controller() const { return controller_.get(); }
  Axis axis() const { return axis_; }
  void setAxis(Axis a);

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTestSelf(Offset) override { return false; }
  double mainOf(Size s) const { return axis_ == Axis::vertical ? s.height : s.width; }
  double crossOf(Size s) const { return axis_ == Axis::vertical ? s.width : s.height; }
  Offset along(double main, double cross) const {
    return axis_ == Axis::vertical ? Offset{cross, main} : Offset{main, cross};
  }

 private:
  Axis axis_;
  std::shared_ptr<ScrollController> controller_;
  Subscription sub_;
  double laidOutPixels_ = 0;
  friend class RenderScrollViewport;
  friend class RenderLazyList;
};

class RenderScrollViewport : public RenderViewportBase {
 public:
  using RenderViewportBase::RenderViewportBase;

 protected:
  void performLayout() override;
};

// Builds and drops lazy-list items; implemented by the list's element.
class LazyChildManager {
 public:
  virtual ~LazyChildManager() = default;
  // Makes items [first, last] (inclusive; empty when last < first) the only
  // children, in index order, with parentData().index set.
  virtual void buildRange(int first, int last) = 0;
};

struct LazyLayout {
  int itemCount = 0;
  double itemExtent = 48;  // main-axis size of a row
  int crossAxisCount = 1;  // > 1: a grid of equal cells
  double cacheExtent = 250;  // laid out beyond each edge
  bool operator==(const LazyLayout&) const = default;
};

class RenderLazyList : public RenderViewportBase {
 public:
  RenderLazyList(Axis axis, std::shared_ptr<ScrollController> c, LazyLayout l, LazyChildManager* m)
      : RenderViewportBase(axis, std::move(c)), layout_(l), manager_(m) {}
  void setLayout(const LazyLayout& l);
  const LazyLayout& lazyLayout() const { return layout_; }
  void setManager(LazyChildManager* m) { manager_ = m; }

 protected:
  void performLayout() override;

 private:
  LazyLayout layout_;
  LazyChildManager* manager_;
};

}  // namespace zevo::kit
