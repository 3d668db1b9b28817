/*
 * Builds the scrolling views. scrollView(), gridView() and listView() all return a ScrollableView,
 * whose state holds the controller, turns drags and wheel events into position changes, and asks a
 * ViewportMaker for the content. That content is either a viewport around one child or a lazy
 * list. The lazy list works the other way round from ordinary views: its render node calls back
 * into its element through buildRange(), and only then are items built. The controller is the
 * state shared by gestures, wheel handling and render nodes.
 */
#include "toolkit/ui/scrollable.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "toolkit/ui/element.h"
#include "toolkit/ui/gestures.h"
#include "toolkit/ui/smooth_wheel.h"
#include "toolkit/ui/views.h"

namespace zevo::kit {
namespace {

class LazyListElement;

class LazyListView : public RenderView {
 public:
  Axis axis = Axis::vertical;
  std::shared_ptr<ScrollController> controller;
  LazyLayout layout;
  // Not handed to the render node: the element reads it from its current view each time
  // buildRange() runs.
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
  // Gives up ownership without unmounting the child. The map is keyed by index, so the element has
  // to be searched for by address; null means it is not a child of this list.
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

  // Makes the kept items match first…last, both included. Going from 3…8 to 5…10 deactivates 3 and
  // 4, keeps 5 to 8 and builds 9 and 10. If last is below first, no index fits and every item is
  // dropped.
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
      // Items already in range are not built again on scrolling; only a changed view, marked by
      // stale_, sends them through the builder.
      if (it != items_.end() && !stale_) continue;
      std::unique_ptr<Element> old;
      // The existing element goes to updateChild() together with the new view. It leaves the map
      // first, and the index gets an entry again only if an element comes back.
      if (it != items_.end()) {
        old = std::move(it->second);
        items_.erase(it);
      }
      if (auto e = updateChild(std::move(old), v.builder(*this, i))) items_.emplace(i, std::move(e));
    }
    // Must be cleared before the sync below, which otherwise returns without doing anything.
    building_ = false;
    stale_ = false;
    syncRenderChildren();
    // Rows that left the view are unmounted now, not at the next build.
    owner()->finalizeTree();
  }

 protected:
  // The range to build is known only during layout, so a changed view just marks the items stale
  // and asks for a layout.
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
        // The list starts at whichever item is in view and may have gaps, so a node's position
        // among the children does not tell its item index.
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
  // The cast holds because createElement() makes only LazyListElement. The node keeps that element
  // as its child manager and calls it for items.
  return makeNode<RenderLazyList>(axis, controller, layout, &static_cast<LazyListElement&>(ctx));
}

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

using ViewportMaker = std::function<ViewPtr(const std::shared_ptr<ScrollController>&)>;

class ScrollableView : public StatefulView {
 public:
  ScrollableView(ScrollOptions o, ViewportMaker m) : options(std::move(o)), viewport(std::move(m)) {}
  ScrollOptions options;
  // Called on each build with the current controller, so a replaced controller also reaches the
  // render node below.
  ViewportMaker viewport;

  class S : public State<ScrollableView> {
   public:
    void initState() override { adopt(view().options.controller); }
    void didUpdateView(const ScrollableView& old) override {
      // Compares the options, not the controller in use: when neither view supplies one, the
      // private controller and its scroll position survive the rebuild.
      if (old.options.controller != view().options.controller) adopt(view().options.controller);
    }
    void dispose() override { controller_->detach(&schedulerOf(context())); }

    ViewPtr build(BuildContext&) override {
      const ScrollOptions& o = view().options;
      const bool vertical = o.axis == Axis::vertical;
      // The handlers share ownership of the controller and do not refer to this state object.
      auto c = controller_;
      Gestures g;
      g.dragWithMouse = o.dragWithMouse;
      auto start = [c](const DragStartDetails&) { c->stopActivity(); };
      auto update = [c, vertical](const DragUpdateDetails& d) {
        // Content follows the pointer, so the position moves against it: at 100, a drag of +30
        // gives 70. The fling below flips its sign for the same reason.
        c->setPixels(c->pixels() - (vertical ? d.delta.y : d.delta.x));
      };
      auto end = [c, vertical](const DragEndDetails& d) { c->fling(-(vertical ? d.velocity.y : d.velocity.x)); };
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
      if (!o.wheel) return body;
      const Axis axis = o.axis;
      PointerHandlers h;
      h.onSignal = [c, axis](const PointerEvent& e, PointerSignalResolver& r) {
        const double d = wheelAxisDelta(e.scrollDelta, axis, false, e.modifiers & kModShift);
        // The scroll extents used by the clamp have no meaning until the content has been
        // measured.
        if (d == 0 || !c->hasContentDimensions()) return;
        // At 950 with a maximum of 1000, a step of 120 is cut to 1000 and still claimed; the next
        // one changes nothing and is passed on.
        const double target = std::clamp(c->pixels() + d, c->minScrollExtent(), c->maxScrollExtent());
        // At its end in that direction: leave the wheel to an outer scrollable.
        if (std::abs(target - c->pixels()) <= 0.01) return;
        // The jump is handed over as a closure, not made here, so that the resolver decides
        // whether it runs.
        r.claim([c, target] { c->jumpTo(target); });
      };
      ViewPtr wheel = listener(std::move(h), body, HitBehavior::opaque);
      // Just outside its own wheel handler, for the smooth-wheel wrapper.
      std::weak_ptr<ScrollController> weak = c;
      // The marker holds only a weak reference and so does not extend the controller's life. The
      // second closure passes a changed controller or axis to an existing marker.
      return std::make_shared<NodeView<RenderScrollableMarker, SingleChildRenderView>>(
          [weak, axis] { return makeNode<RenderScrollableMarker>(weak, axis); },
          [weak, axis](RenderScrollableMarker& m) { m.set(weak, axis, false); }, wheel);
    }

   private:
    // Leaves the old controller before taking the new one, so this scheduler is attached to one
    // controller at a time. Without a given controller a fresh private one is made, which does not
    // take over the old position.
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

// Shift turns a plain wheel sideways: for a delta of (0, 40), the vertical axis gets 40 without
// shift and 0 with it, the horizontal axis 0 and 40. A real sideways delta wins over the shifted
// one.
double wheelAxisDelta(Offset delta, Axis axis, bool reversed, bool shift) {
  double d = 0;
  if (axis == Axis::vertical)
    d = shift ? 0 : delta.y;
  else
    d = delta.x != 0 ? delta.x : (shift ? delta.y : 0);
  return reversed ? -d : d;
}

ViewPtr scrollView(ViewPtr child, ScrollOptions options) {
  // Copied out first, because the options are moved into the view in the same expression that
  // builds the closure.
  const Axis axis = options.axis;
  return std::make_shared<ScrollableView>(std::move(options), [child, axis](const std::shared_ptr<ScrollController>& c) {
    auto v = std::make_shared<ScrollViewportView>(child);
    v->axis = axis;
    v->controller = c;
    return v;
  });
}

ViewPtr gridView(int itemCount, int crossAxisCount, double rowExtent, ItemBuilder builder, ScrollOptions options) {
  const Axis axis = options.axis;
  // A count of 0 or less is treated as one item per row.
  const LazyLayout layout{itemCount, rowExtent, std::max(1, crossAxisCount)};
  return std::make_shared<ScrollableView>(
      std::move(options), [builder = std::move(builder), axis, layout](const std::shared_ptr<ScrollController>& c) {
        auto v = std::make_shared<LazyListView>();
        v->axis = axis;
        v->controller = c;
        v->layout = layout;
        // Copied, not moved: the closure runs again on later builds and needs its builder each
        // time.
        v->builder = builder;
        return v;
      });
}

ViewPtr listView(int itemCount, double itemExtent, ItemBuilder builder, ScrollOptions options) {
  // A list is a grid with one item per row, so the item extent serves as the row extent.
  return gridView(itemCount, 1, itemExtent, std::move(builder), std::move(options));
}

}  // namespace zevo::kit
