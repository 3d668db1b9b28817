#pragma once
// Scrollable views: a scroll view of one child, and lazy lists and grids that
// build only the rows in view. They scroll by touch drag (with fling), by
// wheel (the innermost scrollable that can still move takes it), and by
// their controller. Scrollbars are not drawn.

#include <functional>
#include <memory>

#include "toolkit/ui/render_viewport.h"
#include "toolkit/ui/view.h"

namespace zevo::kit {

struct ScrollOptions {
  Axis axis = Axis::vertical;
  std::shared_ptr<ScrollController> controller;  // made by the view when null
  bool dragWithMouse = false;
  bool wheel = true;
};

using ItemBuilder = std::function<ViewPtr(BuildContext&, int index)>;

ViewPtr scrollView(ViewPtr child, ScrollOptions options = {});
ViewPtr listView(int itemCount, double itemExtent, ItemBuilder builder, ScrollOptions options = {});
ViewPtr gridView(int itemCount, int crossAxisCount, double rowExtent, ItemBuilder builder, ScrollOptions options = {});

// The signed wheel movement along a scrollable's axis: vertical scrollables
// take dy (none while Shift is held); horizontal ones take dx, or dy with
// Shift; negated for reversed axes.
double wheelAxisDelta(Offset delta, Axis axis, bool reversed, bool shift);

}  // namespace zevo::kit
