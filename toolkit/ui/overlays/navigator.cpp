/*
 * Keeps a stack of routes, each drawn as one or more overlay entries, and puts snack bars and
 * tooltips straight into the overlay host. A push adds the route, and install gives it an
 * animation controller, creates its entries and starts the transition; followAnimation rebuilds
 * their content as the value changes. Leaving goes through removeRoute, which marks the route as
 * popping, reports the result at once and reverses the transition, after which finishPop takes the
 * entries away. Route entries refer back to their route weakly, because the route owns them.
 */
#include "toolkit/ui/overlays/navigator.h"

#include <algorithm>
#include <map>
#include <set>

#include "toolkit/ui/overlays/route_back.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

// Builds content from the route's raw animation value; callers apply their own curves. The route
// is looked up again on each rebuild, since finishPop may have dropped the controller by then, and
// an empty box stands in for it. The controller must exist before the first build: without it this
// returns early and listens to nothing.
ViewPtr followAnimation(const std::weak_ptr<Route>& weak,
                        std::function<ViewPtr(BuildContext&, double)> build) {
  auto route = weak.lock();
  if (!route || !route->animation()) return sizedBox(0, 0);
  return listenableBuilder(*route->animation(), [weak, build](BuildContext& ctx) -> ViewPtr {
    auto r = weak.lock();
    if (!r || !r->animation()) return sizedBox(0, 0);
    return build(ctx, r->animation()->value());
  });
}

// The colour's own alpha is scaled by the transition, so an alpha of 0.5 at v = 0.4 paints at 0.2.
// A tap removes this very route, not whichever is on top, and removeRoute ignores the request if
// the route is already leaving.
ViewPtr barrier(std::weak_ptr<Route> weak, Color color, bool dismissible) {
  return followAnimation(weak, [weak, color, dismissible](BuildContext& ctx, double v) -> ViewPtr {
    NavigatorState* nav = navigatorOf(ctx);
    ViewPtr fillView = colored(color.withOpacity(color.a * v));
    if (!dismissible) return listener({}, fillView, HitBehavior::opaque);  // blocks what is below
    return gestureDetector({.onTap =
                                [nav, weak] {
                                  if (auto r = weak.lock(); r && nav) nav->removeRoute(r.get());
                                },
                            .behavior = HitBehavior::opaque},
                           fillView);
  });
}

// Two entries, barrier first and content second: install inserts them in that order, so the dialog
// lies above its barrier. The durations are set in the constructor because install reads them when
// it makes the controller.
class DialogRoute : public Route {
 public:
  DialogRoute(OverlayEntry::Builder b, DialogOptions o) : builder_(std::move(b)), options_(o) {
    transitionDuration = std::chrono::milliseconds(150);
    reverseTransitionDuration = std::chrono::milliseconds(100);
  }

 protected:
  std::vector<OverlayEntryPtr> createEntries() override {
    // A shared pointer captured in the entries would form a cycle, as the route owns them.
    // shared_from_this also needs the route to be held by a shared_ptr already, so this cannot run
    // from a constructor; install calls it.
    std::weak_ptr<Route> weak = shared_from_this();
    // The builders capture copies of these, not `this`, so they do not depend on the route being
    // alive.
    auto b = builder_;
    const DialogOptions o = options_;
    // A page pushed over the dialog only hides it: it keeps its state (and
    // what it waits for) until it is popped itself.
    return {std::make_shared<OverlayEntry>(
                [weak, o](BuildContext&) {
                  return barrier(weak, o.barrierColor, o.barrierDismissible);
                },
                false, true),
            std::make_shared<OverlayEntry>(
                [weak, b, o](BuildContext&) {
                  return followAnimation(weak, [b, o](BuildContext& ctx, double v) {
                    // Worked out inside the builder from the current media size, not once when the
                    // dialog opens.
                    const BoxConstraints limits =
                        dialogConstraints(mediaOf(ctx).size, o.maxWidth);
                    // Grows from 0.9 to full size together with the fade: v = 0.5 gives a scale of
                    // 0.95.
                    const double s = 0.9 + 0.1 * v;
                    return center(opacity(
                        v, transform(Transform2D::scaling(s, s), constrained(limits, b(ctx)))));
                  });
                },
                false, true)};
  }
  // Not opaque, so install does not mark the content entry as covering and the page below goes on
  // painting behind the barrier.
  bool opaque() const override { return false; }

 private:
  OverlayEntry::Builder builder_;
  DialogOptions options_;
};

// Built like a dialog, but with a barrier that a tap dismisses in every case and with the
// durations that Route itself provides.
class SheetRoute : public Route {
 public:
  SheetRoute(OverlayEntry::Builder b, SheetOptions o) : builder_(std::move(b)), options_(o) {}

 protected:
  std::vector<OverlayEntryPtr> createEntries() override {
    std::weak_ptr<Route> weak = shared_from_this();
    auto b = builder_;
    const SheetOptions o = options_;
    // Kept under a page pushed over it, like a dialog.
    return {std::make_shared<OverlayEntry>(
                [weak, o](BuildContext&) { return barrier(weak, o.barrierColor, true); }, false,
                true),
            std::make_shared<OverlayEntry>(
                [weak, b, o](BuildContext&) {
                  return followAnimation(weak, [b, o](BuildContext& ctx, double v) {
                    const Size screen = mediaOf(ctx).size;
                    const double t = curves::easeOutCubic()->transform(v);
                    // The shift is a fraction of the sheet's own height: at t = 0 it sits one full
                    // height below its place at the bottom edge, and at t = 1 it is in place.
                    return align(
                        Alignment::bottomCenter(),
                        fractionalTranslation(
                            {0, 1 - t},
                            maxSize(o.maxWidth, screen.height * o.maxHeightFraction, b(ctx))));
                  });
                },
                false, true)};
  }
  bool opaque() const override { return false; }

 private:
  OverlayEntry::Builder builder_;
  SheetOptions options_;
};

class MenuRoute : public Route {
 public:
  MenuRoute(Rect anchor, std::vector<MenuItem> items, MenuOptions o)
      : anchor_(anchor), items_(std::move(items)), options_(std::move(o)) {
    transitionDuration = std::chrono::milliseconds(120);
    reverseTransitionDuration = std::chrono::milliseconds(80);
  }

 protected:
  std::vector<OverlayEntryPtr> createEntries() override {
    std::weak_ptr<Route> weak = shared_from_this();
    return {std::make_shared<OverlayEntry>(
                [weak](BuildContext&) { return barrier(weak, kTransparent, true); }),
            std::make_shared<OverlayEntry>([this, weak](BuildContext&) {
              // Capturing `this` is sound here because followAnimation holds a locked pointer to
              // the route while it calls the builder, so menu() runs on a live object.
              return followAnimation(
                  weak, [this, weak](BuildContext& ctx, double v) { return menu(ctx, weak, v); });
            })};
  }
  bool opaque() const override { return false; }

 private:
  // Adds up the row heights while building the rows, because the menu has to be positioned before
  // it is laid out. Each row is therefore given exactly the height that was added for it; a new
  // kind of row must do both, or the box and its content disagree.
  ViewPtr menu(BuildContext& ctx, const std::weak_ptr<Route>& weak, double v) {
    NavigatorState* nav = navigatorOf(ctx);
    // The top padding; the bottom one is added after the loop.
    double height = options_.verticalPadding;
    Children rows;
    const TextStyle base = options_.style;
    for (const MenuItem& item : items_) {
      if (item.divider) {
        const double h = item.height.value_or(kMenuDividerHeight);
        rows.push_back(
            sizedBox({}, h, center(colored(base.color.withOpacity(0.12), sizedBox({}, 1)))));
        height += h;
        continue;
      }
      // An explicit height wins, then the presence of a second line decides between the two
      // standard heights.
      const double h = item.height               ? *item.height
                       : item.secondLine.empty() ? kMenuRowHeight
                                                 : kMenuTwoLineHeight;
      height += h;
      // Custom content replaces the label, leading and trailing parts, and the `continue` also
      // skips the tap handling below: `enabled` and `onSelected` have no effect on such an item.
      if (item.content) {
        rows.push_back(sizedBox({}, h, padding(EdgeInsets::symmetric(16, 0), item.content)));
        continue;
      }
      // The second line derives from this style, so the factors multiply: on a disabled item with
      // an opaque base colour it is drawn at 0.38 * 0.7, about 0.27.
      const TextStyle style =
          item.enabled ? base : base.withColor(base.color.withOpacity(base.color.a * 0.38));
      Children lines{text(item.label, style, {.maxLines = 1})};
      if (!item.secondLine.empty())
        lines.push_back(text(item.secondLine,
                             style.withSize(style.size * 0.86)
                                 .withColor(style.color.withOpacity(style.color.a * 0.7)),
                             {.maxLines = 1}));
      ViewPtr label = column(lines, {.mainAxisAlignment = MainAxisAlignment::center,
                                     .crossAxisAlignment = CrossAxisAlignment::start});
      if (item.leading || item.trailing) {
        Children parts;
        if (item.leading) {
          parts.push_back(
              opacity(item.enabled ? 1.0 : options_.disabledLeadingOpacity, item.leading));
          parts.push_back(sizedBox(10, {}));
        }
        // The label takes the free width, which pushes the trailing part to the right edge.
        parts.push_back(expanded(label));
        if (item.trailing) parts.push_back(item.trailing);
        label = row(std::move(parts), {.crossAxisAlignment = CrossAxisAlignment::center});
      }
      // From here to the end of the loop body this variable hides the row() function, so the
      // label's own row has to be built above.
      ViewPtr row = sizedBox({}, h, padding(EdgeInsets::symmetric(16, 0), label));
      if (item.enabled) {
        // Copied so that the tap handler does not refer to an item inside the route.
        auto selected = item.onSelected;
        row = gestureDetector({.onTap =
                                   [nav, weak, selected] {
                                     // The menu starts leaving before the item's action runs, so
                                     // an action that opens another route finds the menu already
                                     // marked as popping.
                                     if (auto r = weak.lock(); r && nav) nav->removeRoute(r.get());
                                     if (selected) selected();
                                   },
                               .behavior = HitBehavior::opaque},
                              row);
      }
      rows.push_back(row);
    }
    height += options_.verticalPadding;
    // The returned rectangle can be shorter than the height asked for when the screen is small;
    // clipRect below then cuts off the rows that do not fit.
    const Rect at =
        menuPosition(anchor_, {options_.width, height}, mediaOf(ctx).size, options_.offset);
    BoxDecoration deco{.color = options_.background,
                       .borderRadius = BorderRadius::circular(options_.radius),
                       .boxShadow = {options_.shadow}};
    if (options_.border) deco.border = BorderSide{*options_.border, 1};
    ViewPtr body =
        decorated(deco, padding(EdgeInsets::symmetric(0, options_.verticalPadding),
                                column(rows, {.crossAxisAlignment = CrossAxisAlignment::stretch,
                                              .mainAxisSize = MainAxisSize::min})));
    return stack(
        {positioned({.left = at.left, .top = at.top, .width = at.width(), .height = at.height()},
                    opacity(v, clipRect(body)))});
  }
  Rect anchor_;
  std::vector<MenuItem> items_;
  MenuOptions options_;
};

}  // namespace

Route::~Route() = default;

// The page fades in while rising by 5% of its own height: at t = 0.5 it is half opaque and 2.5%
// below its place. Whether it is kept alive while covered follows maintainState_.
std::vector<OverlayEntryPtr> PageRoute::createEntries() {
  std::weak_ptr<Route> weak = shared_from_this();
  auto b = builder_;
  return {std::make_shared<OverlayEntry>(
      [weak, b](BuildContext&) {
        return followAnimation(weak, [weak, b](BuildContext& ctx, double v) {
          const double t = curves::fastOutSlowIn()->transform(v);
          // The page can find its route (routeOf) for back actions of its own.
          return routeScope({weak, navigatorOf(ctx)},
                            opacity(t, fractionalTranslation({0, 0.05 * (1 - t)}, b(ctx))));
        });
      },
      false, maintainState_)};
}

// The context may belong to the navigator itself, so its own state is tried before the ancestors.
// Gives null when there is no navigator, and the show functions then return null as well.
NavigatorState* navigatorOf(BuildContext& ctx) {
  if (auto* self = dynamic_cast<StatefulElement*>(&ctx))
    if (auto* s = dynamic_cast<NavigatorState*>(&self->state())) return s;
  return ctx.findAncestorState<NavigatorState>();
}

// The home page is installed directly because push() would animate it.
void NavigatorState::initState() {
  auto home = std::make_shared<PageRoute>(view().home);
  routes_.push_back(home);
  install(home, false);
}

// The subscription is cancelled before the controller is destroyed, so no status change reaches a
// navigator that is going away. Clearing navigator_ matters for routes that callers still hold.
void NavigatorState::dispose() {
  for (auto& r : routes_) {
    r->statusSub_.cancel();
    r->controller_.reset();
    r->navigator_ = nullptr;
  }
  routes_.clear();
}

ViewPtr NavigatorState::build(BuildContext&) {
  return buildEntries();
}

// Routes that are still animating out stay in routes_ but do not count. With home and one leaving
// dialog the list holds two and this gives 1, so home cannot be popped during the animation.
size_t NavigatorState::activeCount() const {
  return size_t(
      std::count_if(routes_.begin(), routes_.end(), [](auto& r) { return !r->popping_; }));
}

// The order matters. The controller comes before the entries, whose builders listen to it, and the
// status listener is attached before the animation starts, so its end is not missed.
void NavigatorState::install(const RoutePtr& r, bool animate) {
  r->navigator_ = this;
  r->controller_ = std::make_unique<AnimationController>(
      schedulerOf(context()), r->transitionDuration, r->reverseTransitionDuration);
  r->entries_ = r->createEntries();
  for (auto& e : r->entries_) insert(e);
  std::weak_ptr<Route> weak = r;
  r->statusSub_ = r->controller_->statusChanges().listen([this, weak] {
    auto route = weak.lock();
    if (!route || !route->controller_) return;
    const AnimationStatus s = route->controller_->status();
    // Marked as covering only once fully in; during the transition the routes below still have to
    // show through.
    if (s == AnimationStatus::completed && !route->popping_ && route->opaque() &&
        !route->entries_.empty())
      route->entries_.back()->setOpaque(true);  // covered routes may stop painting
    if (s == AnimationStatus::dismissed && route->popping_) {
      // Not from inside the controller's own notification: next frame.
      schedulerOf(context()).scheduleFrameCallback([this, weak](FrameTime) {
        // A frame has passed since this was scheduled, so both the route and the navigator are
        // checked again.
        if (auto rr = weak.lock(); rr && mounted()) finishPop(rr);
      });
    }
  });
  const bool instant = !animate || mediaOf(context()).disableAnimations;
  if (instant) {
    r->controller_->setValue(1);
    // Set directly, so covering does not depend on setValue reporting a status change.
    if (r->opaque() && !r->entries_.empty()) r->entries_.back()->setOpaque(true);
  } else {
    r->controller_->forward(0.0);
  }
}

void NavigatorState::push(RoutePtr route) {
  // navigator_ doubles as the mark of an installed route, so pushing a route that is already shown
  // does nothing.
  if (!route || route->navigator_) return;
  dismissTooltips();
  routes_.push_back(route);
  install(route, true);
}

// Returns false when a single active route is left, which tells the caller that nothing was
// closed.
bool NavigatorState::pop(std::any result) {
  if (activeCount() <= 1) return false;
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
    // Skipping routes on their way out lets two quick pops close two routes: with home, A and B,
    // the first takes B and the second takes A even if B is still fading.
    if ((*it)->popping_) continue;
    removeRoute(it->get(), std::move(result));
    // Return at once: removeRoute may have erased the route from routes_, which makes `it`
    // invalid.
    return true;
  }
  return false;
}

// Works at any depth of the stack. The pointer is compared and not dereferenced, so one to a route
// that is already gone is simply not found. The last active route is kept.
void NavigatorState::removeRoute(const Route* route, std::any result) {
  auto it =
      std::find_if(routes_.begin(), routes_.end(), [route](auto& r) { return r.get() == route; });
  if (it == routes_.end() || (*it)->popping_ || activeCount() <= 1) return;
  // A copy that keeps the route alive after finishPop erases it from the list.
  RoutePtr r = *it;
  r->popping_ = true;
  for (auto& e : r->entries_) e->setOpaque(false);  // the route below shows through while it leaves
  // The result is reported now and not when the animation ends. The exchange empties the callback
  // first, so it runs at most once. popping_ is already set, so a pop made from inside the
  // callback takes the next route.
  if (auto done = std::exchange(r->onComplete, nullptr)) done(result);
  // At value 0 there is nothing to reverse and so no dismissed status to wait for, for example
  // when a route is removed before its first animation step. It is finished here instead.
  if (mediaOf(context()).disableAnimations || r->controller_->value() <= 0) {
    finishPop(r);
    return;
  }
  r->controller_->reverse();
}

// Entries are removed while the controller still exists, since their builders listen to it. `r`
// must not refer to an element of routes_, because the last line erases that element; both callers
// pass a pointer of their own.
void NavigatorState::finishPop(const RoutePtr& r) {
  for (auto& e : r->entries_) remove(e.get());
  r->entries_.clear();
  r->statusSub_.cancel();
  r->controller_.reset();
  r->navigator_ = nullptr;
  std::erase(routes_, r);
}

ViewPtr navigator(OverlayEntry::Builder home) {
  return std::make_shared<NavigatorView>(std::move(home));
}

// The lower limits win over both the screen and maxWidth. With maxWidth 560, a screen 1000 wide
// gives 560, while one 300 wide gives 280 and not 252. The minimum sizes are zero, so a small
// dialog stays small.
BoxConstraints dialogConstraints(Size screen, double maxWidth) {
  const double w = std::max(280.0, std::min(screen.width - 48, maxWidth));
  const double h = std::max(220.0, screen.height - 40);
  return {0, w, 0, h};
}

// The route comes back already installed with its transition started.
RoutePtr showDialog(BuildContext& ctx, OverlayEntry::Builder builder, DialogOptions options) {
  NavigatorState* nav = navigatorOf(ctx);
  if (!nav) return nullptr;
  auto r = std::make_shared<DialogRoute>(std::move(builder), options);
  nav->push(r);
  return r;
}

RoutePtr showBottomSheet(BuildContext& ctx, OverlayEntry::Builder builder, SheetOptions options) {
  NavigatorState* nav = navigatorOf(ctx);
  if (!nav) return nullptr;
  auto r = std::make_shared<SheetRoute>(std::move(builder), options);
  nav->push(r);
  return r;
}

// Without an offset the menu opens below the anchor and flips above only if it overflows below and
// fits above. On a 600-high screen, an anchor from 500 to 540 and a 200-high menu give 740 > 592,
// so top becomes 500 - 200 = 300. If neither side fits, the clamp moves the menu up over the
// anchor.
Rect menuPosition(const Rect& anchor, Size size, Size screen, std::optional<Offset> offset) {
  constexpr double margin = 8;
  double top = anchor.bottom;
  double left = anchor.left;
  if (offset) {
    // An offset counts from the anchor's top left corner and turns the flip off.
    top = anchor.top + offset->y;
    left += offset->x;
  } else if (top + size.height > screen.height - margin && anchor.top - size.height >= margin) {
    top = anchor.top - size.height;
  }
  // The inner max keeps the upper bound at or above the margin, as std::clamp requires. A 700-high
  // menu on a 600-high screen starts at 8 and is cut to 584 below.
  top = std::clamp(top, margin, std::max(margin, screen.height - margin - size.height));
  left = std::clamp(left, margin, std::max(margin, screen.width - margin - size.width));
  return Rect::fromLTWH(left, top, size.width, std::min(size.height, screen.height - 2 * margin));
}

RoutePtr showMenu(BuildContext& ctx, Rect anchor, std::vector<MenuItem> items,
                  MenuOptions options) {
  NavigatorState* nav = navigatorOf(ctx);
  if (!nav) return nullptr;
  auto r = std::make_shared<MenuRoute>(anchor, std::move(items), std::move(options));
  nav->push(r);
  return r;
}

namespace {
// The record of the bar last shown on one overlay host. The entry is held weakly, so the record
// does not keep a removed bar alive.
struct SnackHolder {
  std::weak_ptr<OverlayEntry> entry;
  Timer timer;
};
// Allocated once and not freed, so no timers or entries are destroyed among the static objects at
// exit.
std::map<const OverlayHost*, std::shared_ptr<SnackHolder>>& snacks() {
  static auto* m = new std::map<const OverlayHost*, std::shared_ptr<SnackHolder>>();
  return *m;
}
}  // namespace

OverlayEntryPtr showSnackBar(BuildContext& ctx, std::string message, SnackBarOptions o) {
  OverlayHost* host = overlayOf(ctx);
  if (!host) return nullptr;
  // Creates an empty slot on first use, hence the null check. A reference into a std::map stays
  // valid when other hosts are added.
  auto& slot = snacks()[host];
  if (slot) {
    slot->timer.cancel();
    if (auto old = slot->entry.lock()) old->remove();
  }
  // A new record for each bar: the old bar's action holds the old record weakly, so a late tap on
  // it cannot remove the new bar.
  slot = std::make_shared<SnackHolder>();
  // The builder is written before the entry exists, so it reaches the entry through this record,
  // which is filled in further down.
  std::weak_ptr<SnackHolder> holderWeak = slot;
  auto entry = std::make_shared<OverlayEntry>([message, o, holderWeak](BuildContext&) -> ViewPtr {
    Children parts{expanded(text(message, o.style, {.maxLines = 2}))};
    if (!o.actionLabel.empty()) {
      auto action = o.onAction;
      parts.push_back(gestureDetector(
          {.onTap =
               [action, holderWeak] {
                 if (auto h = holderWeak.lock())
                   if (auto e = h->entry.lock()) e->remove();
                 // The bar is taken away first, so an action that shows another snack bar does not
                 // have it removed again by this tap.
                 if (action) action();
               }},
          padding(EdgeInsets::symmetric(12, 8), text(o.actionLabel, o.style.withWeight(600)))));
    }
    return align(
        Alignment::bottomCenter(),
        padding(EdgeInsets::only(16, 16, 16, o.bottomMargin),
                maxSize(560, kInfinity,
                            decorated({.color = o.background,
                                       .borderRadius = BorderRadius::circular(o.radius)},
                                      padding(EdgeInsets::symmetric(16, 12), row(parts))))));
  });
  slot->entry = entry;
  std::weak_ptr<OverlayEntry> weak = entry;
  // Holds the entry weakly: if the bar has already gone when the time is up, nothing happens.
  slot->timer = Timer::once(o.duration, [weak] {
    if (auto e = weak.lock()) e->remove();
  });
  host->insert(entry);
  return entry;
}

// Does nothing when the host has no bar on record. The timer is cancelled before its record is
// erased, so no timeout remains for a bar that was hidden early.
void hideSnackBar(BuildContext& ctx) {
  OverlayHost* host = overlayOf(ctx);
  if (!host) return;
  auto it = snacks().find(host);
  if (it == snacks().end() || !it->second) return;
  it->second->timer.cancel();
  if (auto shown = it->second->entry.lock()) shown->remove();
  snacks().erase(it);
}

namespace {

// Entering the child starts a wait and leaving it hides the tooltip, which is an overlay entry of
// its own and not part of the child's tree. That is why the state has to remove it on dispose.
class TooltipView : public StatefulView {
 public:
  TooltipView(std::string m, ViewPtr c, TooltipOptions o)
      : message(std::move(m)), child(std::move(c)), options(std::move(o)) {}
  std::string message;
  ViewPtr child;
  TooltipOptions options;

  class S : public State<TooltipView> {
   public:
    void initState() override { live().insert(this); }
    void dispose() override {
      // Leaves the set before hiding, so a dismissTooltips loop in progress skips this state.
      live().erase(this);
      hide();
    }
    ViewPtr build(BuildContext&) override {
      return mouseRegion({.onEnter = [this](const PointerEvent&) { arm(); },
                          .onExit = [this](const PointerEvent&) { hide(); }},
                         view().child);
    }
    bool showing() const { return entry_ && entry_->mounted(); }
    // Also ends a wait that has not run out, so a pointer that only passes over the child shows
    // nothing. Calling it again has no further effect.
    void hide() {
      timer_.cancel();
      if (entry_) entry_->remove();
      entry_.reset();
    }
    // Every mounted tooltip, for dismissTooltips.
    static std::set<S*>& live() {
      static auto* all = new std::set<S*>();
      return *all;
    }

   private:
    void arm() {
      // The raw `this` relies on dispose, which cancels the timer through hide().
      timer_ = Timer::once(view().options.wait, [this] { show(); });
    }
    void show() {
      OverlayHost* host = overlayOf(context());
      if (!host || !mounted()) return;
      // Measured when the tooltip appears and then fixed: the entry does not follow the child if
      // it moves.
      const Rect at = context().boundsIn();
      const std::string m = view().message;
      const TooltipOptions o = view().options;
      entry_ = std::make_shared<OverlayEntry>([m, o, at](BuildContext&) {
        // Ignoring the pointer keeps the tooltip from taking the hover away from the child, which
        // would hide it at once and start the wait again.
        return ignorePointer(
            true, stack({positioned(
                      {.left = at.left, .top = at.bottom + 6},
                      decorated({.color = o.background, .borderRadius = BorderRadius::circular(6)},
                                padding(EdgeInsets::symmetric(8, 4), text(m, o.style))))}));
      });
      host->insert(entry_);
    }
    Timer timer_;
    OverlayEntryPtr entry_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr tooltip(std::string message, ViewPtr child, TooltipOptions options) {
  return std::make_shared<TooltipView>(std::move(message), std::move(child), std::move(options));
}

void dismissTooltips() {
  // A copy: removing an entry may rebuild and so dispose tooltips.
  const std::set<TooltipView::S*> all = TooltipView::S::live();
  // The copy holds raw pointers, so each is looked up in the live set before use; one disposed
  // earlier in the loop is no longer there.
  for (TooltipView::S* t : all)
    if (TooltipView::S::live().count(t)) t->hide();
}

}  // namespace zevo::kit
