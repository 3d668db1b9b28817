/*
 * Turns bundles of callbacks into views over pointer-aware render nodes. A gesture detector has a
 * state object with seven recognizer slots: sync() fills or empties them when the view changes,
 * build() hands the live ones to a RenderPointerListener, and their callbacks look up the current
 * view's functions when they fire. The remaining functions keep no state of their own; they pair a
 * lambda that makes the render node with one that writes the present values into it.
 */
#include "toolkit/ui/widgets/gestures.h"

#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

using ListenerView = NodeView<RenderPointerListener, SingleChildRenderView>;

class GestureView : public StatefulView {
 public:
  GestureView(Gestures g, ViewPtr c) : gestures(std::move(g)), child(std::move(c)) {}
  Gestures gestures;
  ViewPtr child;

  class S : public State<GestureView> {
   public:
    void initState() override { sync(); }
    void didUpdateView(const GestureView&) override { sync(); }
    // Recognizers are disposed explicitly before their slot is emptied. The update lambda of the
    // last built view also holds shared pointers to them, so dropping the slot's reference alone
    // need not destroy them.
    void dispose() override {
      for (auto* r : all()) {
        if (*r) (*r)->dispose();
        r->reset();
      }
    }
    ViewPtr build(BuildContext&) override {
      // The list copies the shared pointers of the filled slots, in the fixed order of all(). The
      // lambda below owns its copy and does not depend on this state's slots afterwards.
      std::vector<std::shared_ptr<GestureRecognizer>> list;
      for (auto* r : all())
        if (*r) list.push_back(*r);
      const HitBehavior b = view().gestures.behavior;
      return std::make_shared<ListenerView>([b] { return makeNode<RenderPointerListener>(b); },
                                            [list, b](RenderPointerListener& n) {
                                              n.setRecognizers(list);
                                              // Written here as well as at creation, so that a
                                              // node kept across rebuilds picks up a changed
                                              // behavior.
                                              n.setBehavior(b);
                                            },
                                            view().child);
    }

   private:
    std::vector<std::shared_ptr<GestureRecognizer>*> all() {
      return {&tap_, &secondary_, &double_, &long_, &h_, &v_, &pan_};
    }
    // Creates the recognizers the callbacks need and drops the others. The
    // recognizer callbacks read the current view when they fire.
    void sync() {
      const Gestures& g = view().gestures;
      // One recognizer serves all three tap callbacks, so any of them is enough to need it. With
      // onTapDown alone the recognizer exists, and call() skips the empty onTap and onTapCancel.
      ensure(tap_, g.onTap || g.onTapDown || g.onTapCancel, [this] {
        auto r = std::make_shared<TapRecognizer>();
        r->onTap = [this] { call(view().gestures.onTap); };
        r->onTapDown = [this](const TapDetails& d) { call(view().gestures.onTapDown, d); };
        r->onTapCancel = [this] { call(view().gestures.onTapCancel); };
        return r;
      });
      ensure(secondary_, bool(g.onSecondaryTap), [this] {
        auto r = std::make_shared<TapRecognizer>(kButtonSecondary);
        r->onTap = [this] { call(view().gestures.onSecondaryTap); };
        return r;
      });
      ensure(double_, bool(g.onDoubleTap), [this] {
        auto r = std::make_shared<DoubleTapRecognizer>();
        r->onDoubleTap = [this] { call(view().gestures.onDoubleTap); };
        return r;
      });
      ensure(long_, g.onLongPress || g.onLongPressEnd, [this] {
        auto r = std::make_shared<LongPressRecognizer>();
        r->onLongPress = [this](const TapDetails& d) { call(view().gestures.onLongPress, d); };
        r->onLongPressEnd = [this] { call(view().gestures.onLongPressEnd); };
        return r;
      });
      // Takes pointers to members of Gestures, not the functions themselves. One lambda can then
      // serve three axes, and the callback is looked up in the current view at each event; a
      // captured function would stay the one from the view that first created the recognizer.
      auto drag = [this](DragAxis axis, auto start, auto update, auto end) {
        auto r = std::make_shared<DragRecognizer>(axis);
        r->onStart = [this, start](const DragStartDetails& d) { call(view().gestures.*start, d); };
        r->onUpdate = [this, update](const DragUpdateDetails& d) { call(view().gestures.*update, d); };
        r->onEnd = [this, end](const DragEndDetails& d) { call(view().gestures.*end, d); };
        // All three axes share this cancel callback. It is not part of the conditions below, so
        // setting onDragCancel alone creates no drag recognizer.
        r->onCancel = [this] { call(view().gestures.onDragCancel); };
        return r;
      };
      ensure(h_, g.onHorizontalDragStart || g.onHorizontalDragUpdate || g.onHorizontalDragEnd, [&] {
        return drag(DragAxis::horizontal, &Gestures::onHorizontalDragStart, &Gestures::onHorizontalDragUpdate,
                    &Gestures::onHorizontalDragEnd);
      });
      ensure(v_, g.onVerticalDragStart || g.onVerticalDragUpdate || g.onVerticalDragEnd, [&] {
        return drag(DragAxis::vertical, &Gestures::onVerticalDragStart, &Gestures::onVerticalDragUpdate,
                    &Gestures::onVerticalDragEnd);
      });
      ensure(pan_, g.onPanStart || g.onPanUpdate || g.onPanEnd, [&] {
        return drag(DragAxis::free, &Gestures::onPanStart, &Gestures::onPanUpdate, &Gestures::onPanEnd);
      });
      // Runs on every sync and not just at creation, so a recognizer that is kept still follows a
      // changed dragWithMouse. The cast holds because these three slots are filled only through
      // the drag lambda above, which makes DragRecognizers.
      for (auto* r : {&h_, &v_, &pan_})
        if (*r) static_cast<DragRecognizer&>(**r).allowMouse = g.dragWithMouse;
    }
    template <typename R, typename Make>
    void ensure(std::shared_ptr<GestureRecognizer>& slot, bool wanted, Make make) {
      // A slot that is both wanted and filled is left alone, which is what keeps a running gesture
      // alive through a rebuild. Going from wanted to unwanted disposes the recognizer, and
      // wanting it again later makes a new one with no memory of the old.
      if (wanted && !slot) slot = make();
      if (!wanted && slot) {
        slot->dispose();
        slot.reset();
      }
    }
    // R cannot be deduced from the arguments, so the plain calls in sync() choose this overload,
    // which passes them on to the one above with R spelled out.
    template <typename Make>
    void ensure(std::shared_ptr<GestureRecognizer>& slot, bool wanted, Make make) {
      ensure<GestureRecognizer>(slot, wanted, make);
    }
    template <typename F, typename... A>
    void call(const F& f, A&&... a) {
      // An empty std::function would throw when called, so callbacks the view leaves unset are
      // skipped; nothing is forwarded once the state is unmounted.
      if (mounted() && f) f(std::forward<A>(a)...);
    }
    std::shared_ptr<GestureRecognizer> tap_, secondary_, double_, long_, h_, v_, pan_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr listener(PointerHandlers handlers, ViewPtr child, HitBehavior behavior) {
  // The node is made with its behavior only. The handlers reach it through the update lambda,
  // which also replaces them when a later view brings others.
  return std::make_shared<ListenerView>([behavior] { return makeNode<RenderPointerListener>(behavior); },
                                        [handlers = std::move(handlers), behavior](RenderPointerListener& n) {
                                          n.setHandlers(handlers);
                                          n.setBehavior(behavior);
                                        },
                                        std::move(child));
}

ViewPtr mouseRegion(HoverOptions o, ViewPtr child) {
  PointerHandlers h;
  h.onEnter = o.onEnter;
  h.onExit = o.onExit;
  h.onHover = o.onHover;
  auto cursor = o.cursor;
  // Translucent is a constant here, so unlike in listener() the update lambda has no behavior to
  // write. Only the hover handlers and the cursor can change on a rebuild; the other pointer
  // handlers keep their defaults.
  return std::make_shared<ListenerView>([] { return makeNode<RenderPointerListener>(HitBehavior::translucent); },
                                        [h, cursor](RenderPointerListener& n) {
                                          n.setHandlers(h);
                                          n.setCursor(cursor);
                                        },
                                        std::move(child));
}

ViewPtr ignorePointer(bool ignoring, ViewPtr child) {
  return std::make_shared<NodeView<RenderIgnorePointer, SingleChildRenderView>>(
      [ignoring] { return makeNode<RenderIgnorePointer>(ignoring); },
      [ignoring](RenderIgnorePointer& n) { n.setIgnoring(ignoring); }, std::move(child));
}

ViewPtr tapRegion(std::string group, std::function<void(const PointerEvent&)> onTapOutside, ViewPtr child) {
  // A builder is needed because the router is found through the context's owner, which is not
  // known when tapRegion() is called.
  return builder([group, onTapOutside, child](BuildContext& ctx) -> ViewPtr {
    PointerRouter* router = ctx.owner()->pointerRouter();
    return std::make_shared<NodeView<RenderTapRegion, SingleChildRenderView>>(
        [group, onTapOutside, router] {
          auto n = makeNode<RenderTapRegion>(group, onTapOutside);
          // Registering belongs to the creation lambda so that it happens once per node; a rebuild
          // only replaces the group and callback through set(). Without a router the node is still
          // made, just not registered.
          if (router) router->addTapRegion(n);
          return n;
        },
        [group, onTapOutside](RenderTapRegion& n) { n.set(group, onTapOutside); }, child);
  });
}

ViewPtr gestureDetector(Gestures gestures, ViewPtr child) {
  return std::make_shared<GestureView>(std::move(gestures), std::move(child));
}

}  // namespace zevo::kit
