/*
 * Builds animated views on two mechanisms. Most functions pass a target and a small build lambda
 * to animatedValue(), which rebuilds the wrapper with the value shown at that moment. The switcher
 * instead keeps a list of entries, each with its own controller: a new child is appended and fades
 * in while the older ones run in reverse and are removed when done. A ticker-mode view passes an
 * enabled flag down the tree.
 */
#include "toolkit/ui/widgets/implicit_animations.h"

#include <vector>

namespace zevo::kit {
namespace {

class TickerModeView : public InheritedView {
 public:
  TickerModeView(bool e, ViewPtr c) : InheritedView(std::move(c)), enabled(e) {}
  bool updateShouldNotify(const InheritedView& old) const override {
    return static_cast<const TickerModeView&>(old).enabled != enabled;
  }
  bool enabled;
};

// Follows the width and height of the previous frame to the new ones.
struct SizeTarget {
  double w = -1, h = -1;  // < 0: not constrained
  // AnimatedValueView compares the old and new targets with this to decide whether to start a run.
  bool operator==(const SizeTarget&) const = default;
};
SizeTarget lerp(const SizeTarget& a, const SizeTarget& b, double t) {
  // An unconstrained side has no number to start from or move to, so it takes the target at once.
  // At t = 0.25, 100 to 200 gives 125, while -1 to 200 gives 200 and 100 to -1 gives -1.
  auto one = [t](double x, double y) { return (x < 0 || y < 0) ? y : x + (y - x) * t; };
  return {one(a.w, b.w), one(a.h, b.h)};
}

class SwitcherView : public StatefulView {
 public:
  SwitcherView(ViewPtr c, ImplicitOptions o) : child(std::move(c)), options(std::move(o)) {}
  ViewPtr child;
  ImplicitOptions options;

  class S : public State<SwitcherView> {
   public:
    void initState() override {
      // The first child is shown at full opacity, without a fade.
      if (view().child) add(view().child, false);
    }
    void didUpdateView(const SwitcherView& old) override {
      const ViewPtr& next = view().child;
      // Only the newest entry is compared. If A is replaced by B and comes back while its old
      // entry is still fading, it gets a fresh entry next to the old one.
      if (!entries_.empty() && next && canUpdate(*entries_.back()->view, *next)) {
        entries_.back()->view = next;  // same child: update in place
        return;
      }
      if (!next && !old.child) return;
      // Must come before add(), or the new child would be reversed along with the old ones.
      for (auto& e : entries_) e->controller->reverse();
      if (next) add(next, !mediaOf(context()).disableAnimations);
    }
    void dispose() override { entries_.clear(); }
    ViewPtr build(BuildContext&) override {
      Children layers;
      for (auto& e : entries_) {
        const double v = e->controller->value();
        // The curve is read from the current view at each build, whereas an entry's duration is
        // fixed when it is added.
        const CurvePtr& c = view().options.curve;
        // The serial as key tells apart layers whose children have the same type, and keeps each
        // layer matched to its entry when an earlier one is removed.
        layers.push_back(keyed(Key(std::int64_t(e->serial)), opacity(c ? c->transform(v) : v, e->view)));
      }
      return stack(std::move(layers), Alignment::center());
    }

   private:
    struct Entry {
      ViewPtr view;
      std::unique_ptr<AnimationController> controller;
      // Declared after the controller, so it is destroyed before the controller it listens to.
      Subscription sub;
      std::int64_t serial;
    };
    void add(ViewPtr v, bool animate) {
      auto e = std::make_unique<Entry>();
      e->view = std::move(v);
      e->serial = next_++;
      e->controller = std::make_unique<AnimationController>(schedulerOf(context()), view().options.duration);
      // The vector holds unique_ptrs, so this address stays valid when entries are added or erased
      // around it.
      Entry* raw = e.get();
      e->sub = e->controller->listen([this, raw] {
        // Faded-out entries leave once their reverse run ends.
        if (raw->controller->status() == AnimationStatus::dismissed && raw != entries_.back().get()) {
          std::erase_if(entries_, [raw](auto& p) { return p.get() == raw; });
        }
        setState();
      });
      if (animate)
        e->controller->forward(0.0);
      else
        e->controller->setValue(1);
      entries_.push_back(std::move(e));
      // Without animation there is nothing to fade, so all other entries go at once and only the
      // new child remains.
      if (!animate) std::erase_if(entries_, [raw](auto& p) { return p.get() != raw; });
    }
    std::vector<std::unique_ptr<Entry>> entries_;
    std::int64_t next_ = 1;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

}  // namespace

ViewPtr tickerMode(bool enabled, ViewPtr child) { return std::make_shared<TickerModeView>(enabled, std::move(child)); }

bool tickersEnabled(BuildContext& ctx) {
  // With no ticker mode above, tickers count as enabled.
  const auto* t = ctx.dependOn<TickerModeView>();
  return !t || t->enabled;
}

ViewPtr animatedOpacity(double o, ViewPtr child, ImplicitOptions options) {
  // The lambda holds the child, so each step of the run wraps the same child view again and only
  // the opacity differs. The functions below work the same way.
  return animatedValue<double>(o, std::move(options),
                               [child](BuildContext&, const double& v) { return opacity(v, child); });
}

ViewPtr animatedColor(Color c, ViewPtr child, ImplicitOptions options) {
  return animatedValue<Color>(c, std::move(options),
                              [child](BuildContext&, const Color& v) { return colored(v, child); });
}

ViewPtr animatedPadding(EdgeInsets insets, ViewPtr child, ImplicitOptions options) {
  return animatedValue<EdgeInsets>(insets, std::move(options),
                                   [child](BuildContext&, const EdgeInsets& v) { return padding(v, child); });
}

ViewPtr animatedAlign(Alignment a, ViewPtr child, ImplicitOptions options) {
  return animatedValue<Alignment>(a, std::move(options),
                                  [child](BuildContext&, const Alignment& v) { return align(v, child); });
}

ViewPtr animatedScale(double s, ViewPtr child, ImplicitOptions options) {
  return animatedValue<double>(s, std::move(options), [child](BuildContext&, const double& v) {
    return transform(Transform2D::scaling(v, v), child);
  });
}

ViewPtr animatedSlide(Offset offset, ViewPtr child, ImplicitOptions options) {
  return animatedValue<Offset>(offset, std::move(options), [child](BuildContext&, const Offset& v) {
    return fractionalTranslation(v, child);
  });
}

ViewPtr animatedSize(std::optional<double> width, std::optional<double> height, ViewPtr child,
                     ImplicitOptions options) {
  // An absent side travels as -1 and becomes nullopt again in the lambda: width 240 with no height
  // is {240, -1}, and the box then constrains the width alone.
  return animatedValue<SizeTarget>(SizeTarget{width.value_or(-1), height.value_or(-1)}, std::move(options),
                                   [child](BuildContext&, const SizeTarget& v) {
                                     return sizedBox(v.w < 0 ? std::nullopt : std::optional<double>(v.w),
                                                     v.h < 0 ? std::nullopt : std::optional<double>(v.h), child);
                                   });
}

ViewPtr animatedSwitcher(ViewPtr child, ImplicitOptions options) {
  return std::make_shared<SwitcherView>(std::move(child), std::move(options));
}

}  // namespace zevo::kit
