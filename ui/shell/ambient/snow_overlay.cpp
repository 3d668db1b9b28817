/*
 * Runs the snow over the shell by tying a SnowField to the shared animation clock. Settings,
 * window and lifecycle changes all lead to update, which joins or leaves the clock according to
 * shouldRun. Each tick passes the clock's time through SnowStepper, moves the field by the step it
 * returns and bumps a counter the painter listens to, so frames repaint without rebuilding the
 * view. SnowStepper must be reset whenever ticking starts, or the time spent away would count as a
 * step.
 */
#include "ui/shell/ambient/snow_overlay.h"

#include <algorithm>

#include "toolkit/async/subscription.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/shell/ambient/ambient_painters.h"

namespace zevo::ui {

std::optional<double> SnowStepper::tick(double elapsed, bool reduced) {
  const std::optional<double> last = last_;
  // The time is recorded even when no step results, so the next difference covers one tick only.
  last_ = elapsed;
  if (!last) return std::nullopt;
  // A stall of 2 s moves the snow by just 0.05 s, and a clock that went backwards gives 0, hence
  // no step.
  const double dt = std::clamp(elapsed - *last, 0.0, kMaxStep);
  if (dt <= 0) return std::nullopt;
  if (!reduced) return dt;
  // Reduced quality gathers small differences: with ticks 0.02 s apart the first gives nothing and
  // the second releases a step of 0.04.
  accumulator_ += dt;
  if (accumulator_ < kReducedAccumulate) return std::nullopt;
  const double step = std::clamp(accumulator_, 0.0, kMaxStep);
  accumulator_ = 0;
  return step;
}

void SnowStepper::reset() {
  last_.reset();
  accumulator_ = 0;
}

namespace {

class SnowOverlayState : public kit::State<SnowOverlay> {
 public:
  void initState() override {
    AmbientEnv& e = env();
    field_ = std::make_shared<SnowField>(view().seed);
    lifecycleState_ = e.lifecycle ? e.lifecycle->state() : kit::AppLifecycleState::resumed;
    // A lifecycle change calls only update, because build does not read the lifecycle state.
    if (e.lifecycle)
      lifecycleSub_ = e.lifecycle->observe([this](kit::AppLifecycleState s) {
        lifecycleState_ = s;
        update();
      });
    // These three sources are required and used without a null check; the three window notifiers
    // below may be absent.
    std::vector<const kit::Listenable*> sources{e.newYearSnow, e.quality, e.pausePolicy};
    for (const kit::Listenable* l : {static_cast<const kit::Listenable*>(e.hiddenToTray),
                                     static_cast<const kit::Listenable*>(e.minimized),
                                     static_cast<const kit::Listenable*>(e.focused)})
      if (l) sources.push_back(l);
    merged_ = std::make_unique<kit::MergedListenable>(std::move(sources));
    inputsSub_ = merged_->listen([this] {
      // A rebuild is needed as well as update, since the snow switch and the quality decide what
      // build returns.
      if (!mounted()) return;
      update();
      setState();
    });
    update();
  }
  void dispose() override {
    // Leaves the clock first, because its callback holds a raw pointer to this state.
    stopTicking();
    inputsSub_.cancel();
    lifecycleSub_.cancel();
  }

  kit::ViewPtr build(kit::BuildContext&) override {
    AmbientEnv& e = env();
    if (!isSnowEnabled(e.newYearSnow->value(), e.quality->value())) return kit::sizedBox(0, 0);
    const bool reduced = e.quality->value() == kit::AnimationQuality::reduced;
    // The painter shares ownership of the field, so it sees the flakes that later ticks move.
    auto painter = std::make_shared<BackdropPainter>(field_, view().darkTheme, reduced, &repaint_);
    // No layer of its own: while it falls the snow repaints every frame, so a
    // window-sized cache would only add a clear and a 4 MB blit to each one.
    return kit::ignorePointer(true, kit::clipRect(kit::sizedBox(kit::kInfinity, kit::kInfinity,
                                                                kit::customPaint(painter, {}))));
  }

  bool shouldRun() const {
    AmbientEnv& e = env();
    if (e.testBinding && e.testBinding()) return false;
    if (!isSnowEnabled(e.newYearSnow->value(), e.quality->value())) return false;
    using L = kit::AppLifecycleState;
    if (lifecycleState_ == L::paused || lifecycleState_ == L::hidden ||
        lifecycleState_ == L::detached)
      return false;
    const kit::AnimPausePolicy policy = e.pausePolicy->value();
    if (lifecycleState_ == L::inactive && policy != kit::AnimPausePolicy::never) return false;
    // A paused clock is not checked here: it ticks nobody, so staying
    // subscribed costs nothing, and the snow resumes with the clock.
    kit::WindowActivity w;
    if (e.hiddenToTray) w.hiddenToTray = e.hiddenToTray->value();
    if (e.minimized) w.minimized = e.minimized->value();
    if (e.focused) w.focused = e.focused->value();
    return kit::animationsAllowed(policy, w);
  }

 private:
  AmbientEnv& env() const { return view().env ? *view().env : ambientEnv(); }

  void update() {
    if (!shouldRun()) {
      stopTicking();
      return;
    }
    // The reduced quality ticks on the clock's fast timer (85 ms); the
    // smooth one on display frames.
    const bool fast = env().quality->value() == kit::AnimationQuality::reduced;
    // Repeated calls with nothing changed stop here, so update can be called freely. When only the
    // speed changes, the code subscribes again under the same key and keeps the stepper's last
    // time.
    if (ticking_ && fast == fast_) return;
    if (!ticking_) stepper_.reset();
    ticking_ = true;
    fast_ = fast;
    env().clock->subscribe(
        this, [this] { onTick(); }, fast);
  }

  void stopTicking() {
    // The reset comes before the early return, so the stepper is cleared even when nothing was
    // ticking.
    stepper_.reset();
    if (!ticking_) return;
    ticking_ = false;
    env().clock->unsubscribe(this);
  }

  void onTick() {
    // Conditions are checked again on each tick because the test binding is a plain call that
    // announces no change; update then leaves the clock.
    if (!shouldRun()) {
      update();
      return;
    }
    const bool reduced = env().quality->value() == kit::AnimationQuality::reduced;
    const std::optional<double> step = stepper_.tick(env().clock->time(), reduced);
    if (!step) return;
    field_->step(*step);
    // The value differs from the one before, so the notifier has a change to report, and the wrap
    // at 2^30 keeps the counter from overflowing.
    repaint_.set((repaint_.value() + 1) % (1 << 30));
  }

  std::shared_ptr<SnowField> field_;
  kit::ValueNotifier<int> repaint_{0};
  SnowStepper stepper_;
  kit::AppLifecycleState lifecycleState_ = kit::AppLifecycleState::resumed;
  std::unique_ptr<kit::MergedListenable> merged_;
  kit::Subscription inputsSub_, lifecycleSub_;
  bool ticking_ = false;
  bool fast_ = false;
};

}  // namespace

std::unique_ptr<kit::StateBase> SnowOverlay::createState() const {
  return std::make_unique<SnowOverlayState>();
}

// The seed keeps its default here, so overlays made this way start from the same random sequence.
kit::ViewPtr snowOverlay(bool darkTheme, AmbientEnv* env) {
  auto v = std::make_shared<SnowOverlay>();
  v->darkTheme = darkTheme;
  v->env = env;
  return v;
}

}  // namespace zevo::ui
