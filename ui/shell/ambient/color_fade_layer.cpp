/*
 * Fades the colour given to a builder from the one on screen to a new target, driven by an
 * AnimationClock. An update with a different target subscribes to the clock, each tick moves
 * progress_ on and rebuilds when the colour changes, and reaching 1 ends the subscription. The
 * clock's callback captures this state's address, so stop() has to run before the state goes away.
 */
#include "ui/shell/ambient/color_fade_layer.h"

#include <algorithm>
#include <chrono>

#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "ui/base/memory_profile.h"

namespace zevo::ui {
namespace {

class ColorFadeState : public kit::State<ColorFadeLayer> {
 public:
  void initState() override { shown_ = from_ = view().target; }
  void didChangeDependencies() override {
    kit::BuildContext& ctx = context();
    animate_ = !kit::mediaOf(ctx).disableAnimations && kit::tickersEnabled(ctx);
    // Closed in the same rebuild that brought a new colour (the update runs
    // first): the colour shows at once and the clock is left.
    if (!animate_ && subscribed_) {
      stop();
      progress_ = 1;
      from_ = shown_ = view().target;
    }
  }
  void didUpdateView(const ColorFadeLayer& old) override {
    // stop() would turn to the new view's clock, so the subscription is taken back from the old
    // view's clock here.
    if (old.clock != view().clock && subscribed_) {
      clockOf(old).unsubscribe(this);
      subscribed_ = false;
    }
    if (old.target == view().target) return;
    // Starting from the colour on screen, not the former target, keeps a change in mid-fade from
    // jumping.
    from_ = shown_;
    const bool fade = !isTestBinding() && view().duration > kit::Duration{0} && animate_;
    if (!fade) {
      stop();
      shown_ = view().target;
      return;
    }
    progress_ = 0;
    subscribed_ = true;
    clockOf(view()).subscribe(this, [this] { tick(); });
  }
  void dispose() override { stop(); }

  kit::ViewPtr build(kit::BuildContext&) override { return view().builder(shown_); }

 private:
  static kit::AnimationClock& clockOf(const ColorFadeLayer& v) {
    return v.clock ? *v.clock : kit::AnimationClock::instance();
  }
  void stop() {
    if (!subscribed_) return;
    clockOf(view()).unsubscribe(this);
    subscribed_ = false;
  }
  void tick() {
    if (!mounted()) return;
    // The floor of 0.1 s also prevents a division by zero if a rebuild brings a zero duration in
    // mid-fade. With 650 ms and a dt of 0.013 s, a tick adds 0.02.
    const double seconds = std::max(0.1, std::chrono::duration<double>(view().duration).count());
    progress_ = std::clamp(progress_ + clockOf(view()).dt() / seconds, 0.0, 1.0);
    // The last step uses the target itself, so no rounding of the mix remains.
    kit::Color next = view().target;
    if (progress_ < 1) {
      const double e = view().curve ? view().curve->transform(progress_) : progress_;
      next = kit::Color::lerp(from_, view().target, e);
    } else {
      stop();
    }
    if (next == shown_) return;
    setState([&] { shown_ = next; });
  }

  kit::Color from_, shown_;
  // 1 means at rest; a new fade sets it back to 0.
  double progress_ = 1;
  bool subscribed_ = false;
  bool animate_ = true;
};

}  // namespace

std::unique_ptr<kit::StateBase> ColorFadeLayer::createState() const {
  return std::make_unique<ColorFadeState>();
}

kit::CurvePtr ambientFadeCurve() {
  // Fast at first and slow towards the end; one shared instance serves all callers.
  static const kit::CurvePtr curve = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return curve;
}

kit::ViewPtr colorFadeLayer(kit::Color target, kit::Duration duration,
                            std::function<kit::ViewPtr(kit::Color)> builder, kit::AnimationClock* clock) {
  auto v = std::make_shared<ColorFadeLayer>();
  v->target = target;
  v->duration = duration;
  v->builder = std::move(builder);
  v->curve = ambientFadeCurve();
  v->clock = clock;
  return v;
}

}  // namespace zevo::ui
