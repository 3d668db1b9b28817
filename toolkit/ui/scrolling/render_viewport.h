#pragma once
// Viewports: nodes that show a window of content at a scroll position.
// RenderScrollViewport scrolls one child laid out without a main-axis limit;
// RenderLazyList lays out and keeps only the rows that are visible (plus a
// cache margin), asking its manager to build them during layout.
// RenderMeasuredList does the same for rows of different heights: a built
// row counts at its laid-out size, one not built at an estimate.

#include <functional>
#include <memory>
#include <optional>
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
  friend class RenderMeasuredList;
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

struct MeasuredLayout {
  int itemCount = 0;
  EdgeInsets padding;  // around the rows, inside the scroll extent
  double cacheExtent = 250;
  bool operator==(const MeasuredLayout&) const = default;
};

// The height of row `index` at `width` before it is built; exact estimates
// keep the extent and the rows' places right before they are seen.
using ExtentEstimate = std::function<double(int index, double width)>;

// A vertical list of rows of their own heights. Rows are laid out at the
// list's width less the padding, unbounded in height. Only the rows within
// the viewport and the cache margin are built; every other row counts at
// its estimate (kept per width). When rows above the first one in view
// change height, the position moves by as much, so what is in view stays.
class RenderMeasuredList : public RenderViewportBase {
 public:
  RenderMeasuredList(std::shared_ptr<ScrollController> c, MeasuredLayout l, ExtentEstimate e,
                     LazyChildManager* m);
  // A new count or padding forgets every size.
  void setLayout(const MeasuredLayout& l);
  void setEstimate(ExtentEstimate e) { estimate_ = std::move(e); }
  void setManager(LazyChildManager* m) { manager_ = m; }
  // Row `i`'s top (from the start of the scroll extent, padding included)
  // and height, as of the last layout; none before one or out of range.
  struct Span {
    double top = 0, height = 0;
  };
  std::optional<Span> itemSpan(int i) const;

 protected:
  void performLayout() override;

 private:
  double extentOf(int i);
  void placeRows(double pixels);
  MeasuredLayout layout_;
  ExtentEstimate estimate_;
  LazyChildManager* manager_;
  double width_ = -1;              // the rows' width the sizes below hold for
  std::vector<double> measured_;   // laid-out heights of built rows; < 0 none
  std::vector<double> estimates_;  // < 0 not asked yet
  std::vector<double> tops_;       // of every row, and the end after the last
};

}  // namespace zevo::kit
