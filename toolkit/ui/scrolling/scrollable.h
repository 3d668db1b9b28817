#pragma once
// Scrollable views: a scroll view of one child, and lazy lists and grids that
// build only the rows in view. They scroll by touch drag (with fling), by
// wheel (the innermost scrollable that can still move takes it), and by
// their controller. The ends clamp; what a drag pushes past them can be
// handed to a pull-down. Scrollbars are off unless a view asks for one.

#include <functional>
#include <memory>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/scrolling/render_viewport.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

// Takes what a drag pushes past an end of a clamping scrollable (a
// pull-to-refresh header). Deltas are in pixel direction: negative past the
// start. Main thread only.
class OverscrollHandoff {
 public:
  virtual ~OverscrollHandoff() = default;
  // Before the list moves by `delta`: the part the handler takes for itself
  // (a pulled header closing before the list scrolls). Default: none.
  virtual double preScroll(double delta) {
    (void)delta;
    return 0;
  }
  // The part of a drag step the list refused at one of its ends.
  virtual void overscroll(double delta) = 0;
  // The drag ended (velocity in px/s, pixel direction) or was cancelled (0).
  virtual void release(double velocity) = 0;
};

// A pull-down above the start of a list: follows the finger at half speed,
// and when let go past `triggerDistance` stays open and calls `onRefresh`
// until endRefresh(); otherwise it closes. Listeners hear every change.
class PullToRefresh : public ChangeNotifier, public OverscrollHandoff {
 public:
  explicit PullToRefresh(double triggerDistance = 80, std::function<void()> onRefresh = {})
      : trigger_(triggerDistance), onRefresh_(std::move(onRefresh)) {}
  double pulled() const { return pulled_; }  // logical px of header shown
  bool armed() const { return pulled_ >= trigger_; }
  bool refreshing() const { return refreshing_; }
  void endRefresh();

  double preScroll(double delta) override;
  void overscroll(double delta) override;
  void release(double velocity) override;

  static constexpr double kResistance = 0.5;

 private:
  void set(double pulled);
  double trigger_;
  std::function<void()> onRefresh_;
  double pulled_ = 0;
  bool refreshing_ = false;
};

struct ScrollbarStyle {
  double thickness = 6;
  double margin = 2;      // from the edge and the ends
  double minLength = 32;  // of the thumb
  Color color = Color{0.5, 0.5, 0.5, 0.55};
  bool operator==(const ScrollbarStyle&) const = default;
};

struct ScrollOptions {
  Axis axis = Axis::vertical;
  std::shared_ptr<ScrollController> controller;  // made by the view when null
  bool dragWithMouse = false;
  bool wheel = true;
  // A thumb along the far edge that shows the position and can be dragged.
  bool scrollbar = false;
  ScrollbarStyle scrollbarStyle;
  std::shared_ptr<OverscrollHandoff> overscroll;
  // Lazy lists and grids: how far beyond each edge rows are built and laid
  // out. Measured lists take theirs from MeasuredListOptions.
  double cacheExtent = 250;
};

// Where the thumb lies along a track of `track` px for a position of
// `pixels` within [min, max] and a viewport of `viewport` px: offset and
// length. Length 0 when everything is in view.
struct ThumbGeometry {
  double offset = 0, length = 0;
};
ThumbGeometry scrollbarThumb(double pixels, double min, double max, double viewport, double track,
                             double minLength);

using ItemBuilder = std::function<ViewPtr(BuildContext&, int index)>;

ViewPtr scrollView(ViewPtr child, ScrollOptions options = {});
ViewPtr listView(int itemCount, double itemExtent, ItemBuilder builder, ScrollOptions options = {});
ViewPtr gridView(int itemCount, int crossAxisCount, double rowExtent, ItemBuilder builder, ScrollOptions options = {});

// Where the rows of a measured list lie (for scrolling to one); empty until
// the list is laid out. Shared between the view and whoever scrolls it.
class MeasuredListGeometry {
 public:
  std::optional<RenderMeasuredList::Span> itemSpan(int i) const {
    auto n = node_.lock();
    return n ? n->itemSpan(i) : std::nullopt;
  }
  void attach(const std::shared_ptr<RenderMeasuredList>& n) { node_ = n; }

 private:
  std::weak_ptr<RenderMeasuredList> node_;
};

struct MeasuredListOptions {
  EdgeInsets padding;
  double cacheExtent = 250;
  ExtentEstimate estimate;  // 48 px a row when empty
  std::shared_ptr<MeasuredListGeometry> geometry;
};

// A vertical lazy list of rows of different heights (see RenderMeasuredList):
// only the rows in view and the cache margin are built. `options.axis` is
// ignored.
ViewPtr measuredListView(int itemCount, ItemBuilder builder, MeasuredListOptions list,
                         ScrollOptions options = {});

// The signed wheel movement along a scrollable's axis: vertical scrollables
// take dy (none while Shift is held); horizontal ones take dx, or dy with
// Shift; negated for reversed axes.
double wheelAxisDelta(Offset delta, Axis axis, bool reversed, bool shift);

}  // namespace zevo::kit
