#pragma once
// Implicit animations: when the target value of the view changes, the shown
// value moves from where it is to the new target over `duration` along
// `curve`. With animations disabled (media) or a muted subtree (tickerMode)
// values jump. Cross-fade switchers fade the old child out and the new in
// when the child's type or key changes. Main thread only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/foundation/lerp.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {

// Whether tickers below may run (an off-screen route mutes its subtree).
ViewPtr tickerMode(bool enabled, ViewPtr child);
bool tickersEnabled(BuildContext& ctx);

struct ImplicitOptions {
  Duration duration = std::chrono::milliseconds(200);
  CurvePtr curve;  // linear when null
};

template <typename T>
class AnimatedValueView : public StatefulView {
 public:
  using Build = std::function<ViewPtr(BuildContext&, const T&)>;
  AnimatedValueView(T t, ImplicitOptions o, Build b) : target(std::move(t)), options(std::move(o)), build(std::move(b)) {}
  T target;
  ImplicitOptions options;
  Build build;

  class S : public State<AnimatedValueView> {
   public:
    void initState() override {
      from_ = to_ = this->view().target;
      controller_ = std::make_unique<AnimationController>(schedulerOf(this->context()), this->view().options.duration);
      controller_->setValue(1);
      sub_ = controller_->listen([this] { this->setState(); });
    }
    void didChangeDependencies() override {
      BuildContext& ctx = this->context();
      animate_ = !mediaOf(ctx).disableAnimations;
      controller_->setMuted(!tickersEnabled(ctx));
    }
    void didUpdateView(const AnimatedValueView& old) override {
      controller_->setDuration(this->view().options.duration);
      if (old.target == this->view().target) return;
      from_ = current();
      to_ = this->view().target;
      if (!animate_ || this->view().options.duration <= Duration{0}) {
        controller_->setValue(1);
        return;
      }
      controller_->forward(0.0);
    }
    void dispose() override {
      sub_.cancel();
      controller_.reset();
    }
    ViewPtr build(BuildContext& ctx) override { return this->view().build(ctx, current()); }

    T current() const {
      const double t = controller_->value();
      if (t >= 1) return to_;
      const CurvePtr& c = this->view().options.curve;
      return lerp(from_, to_, c ? c->transform(t) : t);
    }

   private:
    T from_, to_;
    bool animate_ = true;
    std::unique_ptr<AnimationController> controller_;
    Subscription sub_;
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

// The general form: `build` gets the shown value of `target`.
template <typename T>
ViewPtr animatedValue(T target, ImplicitOptions options, typename AnimatedValueView<T>::Build build) {
  return std::make_shared<AnimatedValueView<T>>(std::move(target), std::move(options), std::move(build));
}

ViewPtr animatedOpacity(double opacity, ViewPtr child, ImplicitOptions options = {});
ViewPtr animatedColor(Color color, ViewPtr child, ImplicitOptions options = {});  // a coloured box
ViewPtr animatedPadding(EdgeInsets insets, ViewPtr child, ImplicitOptions options = {});
ViewPtr animatedAlign(Alignment alignment, ViewPtr child, ImplicitOptions options = {});
ViewPtr animatedScale(double scale, ViewPtr child, ImplicitOptions options = {});
// Moves the child by `offset` × its own size (a slide).
ViewPtr animatedSlide(Offset offset, ViewPtr child, ImplicitOptions options = {});
// A box whose width and/or height animate (e.g. column widths).
ViewPtr animatedSize(std::optional<double> width, std::optional<double> height, ViewPtr child,
                     ImplicitOptions options = {});

// Cross-fades between children: a child of another type or key fades in
// while the previous one fades out.
ViewPtr animatedSwitcher(ViewPtr child, ImplicitOptions options = {});

}  // namespace zevo::kit
