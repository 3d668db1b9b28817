/*
 * Builds the scrollable views in layers: a stateful outer view that holds the controller and turns
 * drags and wheel turns into moves, a viewport view made by a callback on each build, and for
 * lists an element that builds rows on demand. Position changes reach the render node through the
 * controller, not through a rebuild. A rebuild of a list only marks its rows stale; the node's
 * next layout calls buildRange, which creates, refreshes or drops them. PullToRefresh keeps the
 * state of a header opened by movement past the start.
 */
#include "toolkit/ui/scrolling/scrollable.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "toolkit/ui/painting/path.h"
#include "toolkit/ui/scrolling/smooth_wheel.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

class LazyListElement;

class LazyListView : public RenderView {
 public:
  Axis axis = Axis::vertical;
  std::shared_ptr<ScrollController> controller;
  LazyLayout layout;
  ItemBuilder builder;

  std::unique_ptr<Element> createElement() const override;
  RenderNodePtr createRenderNode(BuildContext& ctx) const override;
  void updateRenderNode(BuildContext&, RenderNode& n) const override {
    auto& list = static_cast<RenderLazyList&>(n);
    list.setAxis(axis);
    list.setController(controller);
    list.setLayout(layout);
  }
};

// Keeps one element per built item, keyed by index. Items are built during
// the list's layout, so only what is in view (plus the cache margin) exists.
class LazyListElement : public RenderElement, public LazyChildManager {
 public:
  using RenderElement::RenderElement;

  void visitChildren(const std::function<void(Element&)>& fn) override {
    for (auto& [i, e] : items_) fn(*e);
  }
  std::unique_ptr<Element> forgetChild(Element& c) override {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (it->second.get() != &c) continue;
      auto out = std::move(it->second);
      items_.erase(it);
      return out;
    }
    return nullptr;
  }
  void unmount() override {
    for (auto& [i, e] : items_) e->unmount();
    items_.clear();
    RenderElement::unmount();
  }

  // Going from items 10 to 20 to items 12 to 22 drops 10 and 11, keeps 12 to 20 as they are and
  // builds 21 and 22. When stale, the kept ones are built again too, passing their old elements to
  // updateChild.
  void buildRange(int first, int last) override {
    const auto& v = static_cast<const LazyListView&>(view());
    for (auto it = items_.begin(); it != items_.end();) {
      if (it->first < first || it->first > last) {
        deactivateChild(std::move(it->second));
        it = items_.erase(it);
      } else {
        ++it;
      }
    }
    building_ = true;
    for (int i = first; i <= last; ++i) {
      auto it = items_.find(i);
      if (it != items_.end() && !stale_) continue;
      std::unique_ptr<Element> old;
      if (it != items_.end()) {
        old = std::move(it->second);
        items_.erase(it);
      }
      // When no element comes back the index gets no entry, so indexes may have gaps and the
      // builder is asked again at the next layout that covers it.
      if (auto e = updateChild(std::move(old), v.builder(*this, i))) items_.emplace(i, std::move(e));
    }
    building_ = false;
    stale_ = false;
    syncRenderChildren();
    // Rows that left the view are unmounted now, not at the next build.
    owner()->finalizeTree();
  }

 protected:
  // Nothing is built here, since the range in view is known only during layout; the flag makes the
  // next buildRange refresh the rows it keeps.
  void updateChildren() override {
    stale_ = true;
    node_->markNeedsLayout();
  }
  void syncRenderChildren() override {
    if (!node_ || building_) return;
    std::vector<RenderNodePtr> nodes;
    nodes.reserve(items_.size());
    for (auto& [i, e] : items_) {
      if (auto n = childNode(*e)) {
        // Layout places a child by this index, not by its position among the children. The map's
        // order gives the ascending order that buildRange promises.
        n->parentData().index = i;
        nodes.push_back(std::move(n));
      }
    }
    node_->setChildren(std::move(nodes));
  }

 private:
  std::map<int, std::unique_ptr<Element>> items_;
  bool stale_ = false;
  bool building_ = false;  // one resync after the whole range
};

std::unique_ptr<Element> LazyListView::createElement() const { return std::make_unique<LazyListElement>(nullptr); }

RenderNodePtr LazyListView::createRenderNode(BuildContext& ctx) const {
  // The context is cast to the element made above, which then serves the node as its
  // LazyChildManager.
  return makeNode<RenderLazyList>(axis, controller, layout, &static_cast<LazyListElement&>(ctx));
}

// Shares LazyListElement with the fixed-extent list: the element reads just `builder` through the
// base class, so the inherited axis and layout stay unread here.
class MeasuredListView : public LazyListView {
 public:
  MeasuredLayout measured;
  ExtentEstimate estimate;
  std::shared_ptr<MeasuredListGeometry> geometry;

  RenderNodePtr createRenderNode(BuildContext& ctx) const override {
    auto n = makeNode<RenderMeasuredList>(controller, measured, estimate,
                                          &static_cast<LazyListElement&>(ctx));
    if (geometry) geometry->attach(n);
    return n;
  }
  void updateRenderNode(BuildContext&, RenderNode& n) const override {
    auto& list = static_cast<RenderMeasuredList&>(n);
    list.setController(controller);
    list.setEstimate(estimate);
    list.setLayout(measured);
    // Attached on updates as well, so that a geometry object passed in later also gets the node.
    if (geometry)
      geometry->attach(std::static_pointer_cast<RenderMeasuredList>(n.shared_from_this()));
  }
};

class ScrollViewportView : public SingleChildRenderView {
 public:
  using SingleChildRenderView::SingleChildRenderView;
  Axis axis = Axis::vertical;
  std::shared_ptr<ScrollController> controller;
  RenderNodePtr createRenderNode(BuildContext&) const override {
    return makeNode<RenderScrollViewport>(axis, controller);
  }
  void updateRenderNode(BuildContext&, RenderNode& n) const override {
    auto& vp = static_cast<RenderScrollViewport&>(n);
    vp.setAxis(axis);
    vp.setController(controller);
  }
};

// The thumb, drawn from the controller on every repaint of the list (the
// painter sits beside the viewport, outside any boundary, so the list's
// repaints reach it) and whenever the position changes.
class ScrollbarPainter : public Painter {
 public:
  ScrollbarPainter(std::shared_ptr<ScrollController> c, Axis axis, ScrollbarStyle style)
      : controller_(std::move(c)), axis_(axis), style_(style) {}
  // Draws nothing until a layout has reported extents, nor when the content fits. In a vertical
  // list 300 wide, with margin 2 and thickness 6, the thumb spans 292 to 298.
  void paint(cairo_t* cr, Size size) const override {
    const ScrollController& c = *controller_;
    if (!c.hasContentDimensions()) return;
    const bool vertical = axis_ == Axis::vertical;
    const double track = (vertical ? size.height : size.width) - 2 * style_.margin;
    const ThumbGeometry t = scrollbarThumb(c.pixels(), c.minScrollExtent(), c.maxScrollExtent(),
                                           c.viewportDimension(), track, style_.minLength);
    if (t.length <= 0) return;
    const double cross = (vertical ? size.width : size.height) - style_.margin - style_.thickness;
    const Rect r = vertical ? Rect::fromLTWH(cross, style_.margin + t.offset, style_.thickness, t.length)
                            : Rect::fromLTWH(style_.margin + t.offset, cross, t.length, style_.thickness);
    Path p;
    p.addRRect(RRect::make(r, BorderRadius::circular(style_.thickness / 2)));
    drawPath(cr, p, {.color = style_.color});
  }
  bool shouldRepaint(const Painter& old) const override {
    const auto& o = static_cast<const ScrollbarPainter&>(old);
    return o.controller_ != controller_ || o.axis_ != axis_ || !(o.style_ == style_);
  }
  const Listenable* repaint() const override { return controller_.get(); }

 private:
  std::shared_ptr<ScrollController> controller_;
  Axis axis_;
  ScrollbarStyle style_;
};

// The viewport with a thumb strip along its far edge; dragging the strip
// moves the position by the thumb's travel.
ViewPtr withScrollbar(ViewPtr viewport, const std::shared_ptr<ScrollController>& c, Axis axis,
                      const ScrollbarStyle& style) {
  const bool vertical = axis == Axis::vertical;
  const double strip = style.thickness + 2 * style.margin;
  auto painter = std::make_shared<ScrollbarPainter>(c, axis, style);
  Gestures g;
  g.dragWithMouse = true;
  g.behavior = HitBehavior::opaque;
  auto drag = [c, vertical, style](const DragUpdateDetails& d) {
    if (!c->hasContentDimensions()) return;
    const double track = c->viewportDimension() - 2 * style.margin;
    const ThumbGeometry t = scrollbarThumb(c->pixels(), c->minScrollExtent(), c->maxScrollExtent(),
                                           c->viewportDimension(), track, style.minLength);
    const double travel = track - t.length;
    if (t.length <= 0 || travel <= 0) return;
    // Content pixels per pixel of thumb travel: a range of 600 over a travel of 240 scrolls 2.5
    // for each pixel dragged.
    const double per = (c->maxScrollExtent() - c->minScrollExtent()) / travel;
    c->jumpTo(c->pixels() + (vertical ? d.delta.y : d.delta.x) * per);
  };
  if (vertical)
    g.onVerticalDragUpdate = drag;
  else
    g.onHorizontalDragUpdate = drag;
  auto thumbStrip = gestureDetector(std::move(g), nullptr);
  Position place = vertical ? Position{.top = 0, .right = 0, .bottom = 0, .width = strip}
                             : Position{.left = 0, .right = 0, .bottom = 0, .height = strip};
  // The painter covers the whole viewport; only the strip takes drags.
  return stack({viewport, fill(customPaint(painter, {})), positioned(place, thumbStrip)}, Alignment::topLeft(),
               StackFit::expand);
}

using ViewportMaker = std::function<ViewPtr(const std::shared_ptr<ScrollController>&)>;

// Keeps the controller in its state, so the position survives rebuilds; the viewport callback runs
// on each build with that controller.
class ScrollableView : public StatefulView {
 public:
  ScrollableView(ScrollOptions o, ViewportMaker m) : options(std::move(o)), viewport(std::move(m)) {}
  ScrollOptions options;
  ViewportMaker viewport;

  class S : public State<ScrollableView> {
   public:
    void initState() override { adopt(view().options.controller); }
    // Null before and after counts as unchanged and keeps the controller made here. Going from a
    // given one to null starts a new one at 0.
    void didUpdateView(const ScrollableView& old) override {
      if (old.options.controller != view().options.controller) adopt(view().options.controller);
    }
    // A given controller can outlive this view, so its activity is stopped and the scheduler taken
    // back.
    void dispose() override { controller_->detach(&schedulerOf(context())); }

    ViewPtr build(BuildContext&) override {
      const ScrollOptions& o = view().options;
      const bool vertical = o.axis == Axis::vertical;
      auto c = controller_;
      auto handoff = o.overscroll;
      Gestures g;
      g.dragWithMouse = o.dragWithMouse;
      auto start = [c](const DragStartDetails&) { c->stopActivity(); };
      // A finger moving up by 30 gives +30, towards the end of the content. The handoff may take a
      // share first, the position gets the rest, and what the position refuses goes back to the
      // handoff.
      auto update = [c, vertical, handoff](const DragUpdateDetails& d) {
        double delta = -(vertical ? d.delta.y : d.delta.x);
        if (handoff) delta -= handoff->preScroll(delta);
        const double over = c->setPixels(c->pixels() + delta);
        if (handoff && over != 0) handoff->overscroll(over);
      };
      auto end = [c, vertical, handoff](const DragEndDetails& d) {
        const double v = -(vertical ? d.velocity.y : d.velocity.x);
        if (handoff) handoff->release(v);
        c->fling(v);
      };
      // A cancelled drag still has to release the handoff, with no velocity and no fling.
      if (handoff) g.onDragCancel = [handoff] { handoff->release(0); };
      if (vertical) {
        g.onVerticalDragStart = start;
        g.onVerticalDragUpdate = update;
        g.onVerticalDragEnd = end;
      } else {
        g.onHorizontalDragStart = start;
        g.onHorizontalDragUpdate = update;
        g.onHorizontalDragEnd = end;
      }
      ViewPtr body = gestureDetector(std::move(g), view().viewport(c));
      if (o.scrollbar) body = withScrollbar(body, c, o.axis, o.scrollbarStyle);
      if (!o.wheel) return body;
      const Axis axis = o.axis;
      PointerHandlers h;
      h.onSignal = [c, axis](const PointerEvent& e, PointerSignalResolver& r) {
        const double d = wheelAxisDelta(e.scrollDelta, axis, false, e.modifiers & kModShift);
        if (d == 0 || !c->hasContentDimensions()) return;
        const double target = std::clamp(c->pixels() + d, c->minScrollExtent(), c->maxScrollExtent());
        // At its end in that direction: leave the wheel to an outer scrollable.
        if (std::abs(target - c->pixels()) <= 0.01) return;
        r.claim([c, target] { c->jumpTo(target); });
      };
      ViewPtr wheel = listener(std::move(h), body, HitBehavior::opaque);
      // Just outside its own wheel handler, for the smooth-wheel wrapper.
      std::weak_ptr<ScrollController> weak = c;
      return std::make_shared<NodeView<RenderScrollableMarker, SingleChildRenderView>>(
          [weak, axis] { return makeNode<RenderScrollableMarker>(weak, axis); },
          [weak, axis](RenderScrollableMarker& m) { m.set(weak, axis, false); }, wheel);
    }

   private:
    // The old controller is detached before the switch, which stops its activity; a null one is
    // replaced by a controller of this state's own.
    void adopt(const std::shared_ptr<ScrollController>& given) {
      FrameScheduler* s = &schedulerOf(context());
      if (controller_) controller_->detach(s);
      controller_ = given ? given : std::make_shared<ScrollController>();
      controller_->attach(s);
    }
    std::shared_ptr<ScrollController> controller_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

// A length of 0 means no thumb; the negated tests also catch NaN. With viewport and track 400 and
// a range of 600, the length is 400 * 400 / 1000 = 160, and at position 300 the offset is 240 *
// 0.5 = 120.
ThumbGeometry scrollbarThumb(double pixels, double min, double max, double viewport, double track,
                             double minLength) {
  const double range = max - min;
  if (!(range > 0) || !(viewport > 0) || !(track > 0)) return {};
  // The lower bound is cut to the track, as clamp needs its bounds in order even when the track is
  // shorter than minLength.
  const double length = std::clamp(track * viewport / (range + viewport), std::min(minLength, track), track);
  const double fraction = std::clamp((pixels - min) / range, 0.0, 1.0);
  return {(track - length) * fraction, length};
}

void PullToRefresh::set(double pulled) {
  pulled = std::max(0.0, pulled);
  if (pulled == pulled_) return;
  pulled_ = pulled;
  notify_listeners();
}

// Uses drag movement to close the header before the content scrolls, and returns how much it took.
// pulled_ is drag distance times kResistance, so dividing gives the drag needed to close it fully:
// at a resistance of 0.5, say, 20 pulled takes 40 of drag.
double PullToRefresh::preScroll(double delta) {
  // Only a header that is showing and a move back towards the content.
  if (pulled_ <= 0 || delta <= 0 || refreshing_) return 0;
  const double taken = std::min(delta, pulled_ / kResistance);
  set(pulled_ - taken * kResistance);
  return taken;
}

// Movement past the start is negative, so subtracting it opens the header further.
void PullToRefresh::overscroll(double delta) {
  if (delta >= 0 || refreshing_) return;  // past the far end, or already open
  set(pulled_ - delta * kResistance);
}

// The velocity is ignored. refreshing_ is set before listeners and onRefresh_ run, so a callback
// that calls endRefresh at once finds a refresh to end.
void PullToRefresh::release(double) {
  if (refreshing_) return;
  if (armed()) {
    refreshing_ = true;
    set(trigger_);
    // set() is silent when the header already sits at the trigger, so the change of state is
    // announced separately.
    notify_listeners();
    if (onRefresh_) onRefresh_();
  } else {
    set(0);
  }
}

void PullToRefresh::endRefresh() {
  if (!refreshing_) return;
  refreshing_ = false;
  set(0);
  notify_listeners();
}

// With Shift held, a vertical turn of 40 gives 0 for a vertical scrollable and 40 for a horizontal
// one, so an outer horizontal one can take the wheel over an inner vertical list.
double wheelAxisDelta(Offset delta, Axis axis, bool reversed, bool shift) {
  double d = 0;
  if (axis == Axis::vertical)
    d = shift ? 0 : delta.y;
  else
    d = delta.x != 0 ? delta.x : (shift ? delta.y : 0);
  return reversed ? -d : d;
}

ViewPtr scrollView(ViewPtr child, ScrollOptions options) {
  // Read before `options` is moved from, since the call's arguments have no fixed order.
  const Axis axis = options.axis;
  return std::make_shared<ScrollableView>(std::move(options), [child, axis](const std::shared_ptr<ScrollController>& c) {
    auto v = std::make_shared<ScrollViewportView>(child);
    v->axis = axis;
    v->controller = c;
    return v;
  });
}

// A column count below 1 becomes 1. The callback copies the builder into each view it makes, since
// it runs again on every rebuild.
ViewPtr gridView(int itemCount, int crossAxisCount, double rowExtent, ItemBuilder builder, ScrollOptions options) {
  const Axis axis = options.axis;
  const LazyLayout layout{itemCount, rowExtent, std::max(1, crossAxisCount), options.cacheExtent};
  return std::make_shared<ScrollableView>(
      std::move(options), [builder = std::move(builder), axis, layout](const std::shared_ptr<ScrollController>& c) {
        auto v = std::make_shared<LazyListView>();
        v->axis = axis;
        v->controller = c;
        v->layout = layout;
        v->builder = builder;
        return v;
      });
}

ViewPtr measuredListView(int itemCount, ItemBuilder builder, MeasuredListOptions list,
                         ScrollOptions options) {
  // RenderMeasuredList is vertical only, and the drag, wheel and scrollbar code read the axis from
  // these options.
  options.axis = Axis::vertical;
  const MeasuredLayout layout{itemCount, list.padding, list.cacheExtent};
  return std::make_shared<ScrollableView>(
      std::move(options), [builder = std::move(builder), layout,
                           list = std::move(list)](const std::shared_ptr<ScrollController>& c) {
        auto v = std::make_shared<MeasuredListView>();
        v->controller = c;
        v->builder = builder;
        v->measured = layout;
        v->estimate = list.estimate;
        v->geometry = list.geometry;
        return v;
      });
}

ViewPtr listView(int itemCount, double itemExtent, ItemBuilder builder, ScrollOptions options) {
  return gridView(itemCount, 1, itemExtent, std::move(builder), std::move(options));
}

}  // namespace zevo::kit
