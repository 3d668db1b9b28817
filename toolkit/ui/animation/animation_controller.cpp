/*
 * Moves one value over time by asking a Simulation for its position at each frame. Starting a run
 * stops the one in progress, installs a simulation, announces the status and then starts the
 * ticker. From there tick() samples the simulation, stores the clamped value and notifies
 * listeners until the simulation reports done or stop() drops it. The direction outlives the run
 * and decides how a value resting between the bounds is reported.
 */
#include "toolkit/ui/animation/animation_controller.h"

#include <algorithm>
#include <cmath>

namespace zevo::kit {
namespace {

double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

// A sawtooth from lo to hi, or a triangle wave with reverse. offset_ is the time already spent in
// the first cycle: starting at 0.25 in 0..1 with a 2 s period gives 0.5 s, so x(0) is 0.25.
class RepeatSimulation : public Simulation {
 public:
  // The 1e-6 s floor on the period keeps x() and dx() from dividing by zero; an empty range gets
  // offset 0 for the same reason.
  RepeatSimulation(double from, double lo, double hi, bool reverse, double period)
      : lo_(lo), hi_(hi), reverse_(reverse), period_(std::max(period, 1e-6)),
        offset_(hi > lo ? (from - lo) / (hi - lo) * period_ : 0) {}
  double x(double t) const override {
    const double total = (t + offset_) / period_;
    const double cycle = std::floor(total);
    double frac = total - cycle;
    // Odd cycles run backwards: a total of 1.25 has fraction 0.25, which becomes 0.75. A start at
    // hi gives a total of 1, which reverse keeps at hi; without it the value wraps to lo.
    if (reverse_ && std::fmod(cycle, 2.0) == 1.0) frac = 1 - frac;
    return lo_ + (hi_ - lo_) * frac;
  }
  double dx(double) const override { return (hi_ - lo_) / period_; }
  bool isDone(double) const override { return false; }

 private:
  double lo_, hi_;
  bool reverse_;
  double period_, offset_;
};

}  // namespace

AnimationController::AnimationController(FrameScheduler& scheduler, Duration duration,
                                         std::optional<Duration> reverseDuration, double lower, double upper,
                                         double value)
    : duration_(duration), reverseDuration_(reverseDuration), lower_(lower), upper_(upper),
      value_(std::clamp(value, lower, upper)), ticker_(scheduler, [this](FrameTime e) { tick(e); }) {
  // A start strictly between the bounds reports completed, because direction_ begins as forward.
  settleStatus();
}

// The bounds are huge but finite and the duration is zero, so animateTo() here takes time only
// when given its own duration.
std::unique_ptr<AnimationController> AnimationController::unbounded(FrameScheduler& scheduler, double value) {
  return std::make_unique<AnimationController>(scheduler, Duration{0}, std::nullopt, -kHuge, kHuge, value);
}

AnimationController::~AnimationController() { ticker_.stop(); }

void AnimationController::setValue(double v) {
  stop();
  value_ = std::clamp(v, lower_, upper_);
  settleStatus();
  notify_listeners();
}

// Samples the simulation at the time of the last tick, so the result changes once per frame.
double AnimationController::velocity() const { return sim_ && isAnimating() ? sim_->dx(lastElapsed_) : 0; }

void AnimationController::forward(std::optional<double> from) {
  // Moves the value without notifying; listeners hear it with the first tick of the run.
  if (from) value_ = std::clamp(*from, lower_, upper_);
  direction_ = Direction::forward;
  run(upper_, duration_, nullptr);
}

void AnimationController::reverse(std::optional<double> from) {
  if (from) value_ = std::clamp(*from, lower_, upper_);
  direction_ = Direction::reverse;
  run(lower_, reverseDuration_.value_or(duration_), nullptr);
}

void AnimationController::animateTo(double target, std::optional<Duration> d, CurvePtr curve) {
  direction_ = Direction::forward;
  const double range = upper_ - lower_;
  // With bounds 0..1 and 200 ms, going from 0.25 to 1 covers 0.75 of the range and takes 150 ms.
  // An empty or infinite range uses the whole duration.
  const double share = std::isfinite(range) && range > 0 ? std::abs(target - value_) / range : 1;
  run(target, d.value_or(std::chrono::duration_cast<Duration>(duration_ * share)), std::move(curve));
}

void AnimationController::animateBack(double target, std::optional<Duration> d, CurvePtr curve) {
  direction_ = Direction::reverse;
  const double range = upper_ - lower_;
  const double share = std::isfinite(range) && range > 0 ? std::abs(target - value_) / range : 1;
  // The reverse duration, if set, is what gets scaled: 100 ms over half the range gives 50 ms.
  run(target, d.value_or(std::chrono::duration_cast<Duration>(reverseDuration_.value_or(duration_) * share)),
      std::move(curve));
}

// Callers set direction_ first, since both the running status and the settled one are read from
// it.
void AnimationController::run(double target, Duration d, CurvePtr curve) {
  target = std::clamp(target, lower_, upper_);
  stop();
  if (d <= Duration{0} || value_ == target) {
    // Nothing to animate: land at once.
    const bool changed = value_ != target;
    value_ = target;
    settleStatus();
    if (changed) notify_listeners();
    return;
  }
  sim_ = std::make_unique<InterpolationSimulation>(value_, target, seconds(d), std::move(curve));
  setStatus(direction_ == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse);
  lastElapsed_ = 0;
  ticker_.start();
}

void AnimationController::repeat(bool reverse, std::optional<Duration> period) {
  stop();
  direction_ = Direction::forward;
  // The period is copied into the simulation, so a later setDuration() affects only the next run.
  sim_ = std::make_unique<RepeatSimulation>(value_, lower_, upper_, reverse, seconds(period.value_or(duration_)));
  setStatus(AnimationStatus::forward);
  lastElapsed_ = 0;
  ticker_.start();
}

// Takes ownership of sim, which must not be null because its initial velocity is read at once.
// Zero velocity counts as forward, even for a spring about to pull the value down.
void AnimationController::animateWith(std::unique_ptr<Simulation> sim) {
  stop();
  sim_ = std::move(sim);
  direction_ = sim_->dx(0) >= 0 ? Direction::forward : Direction::reverse;
  setStatus(direction_ == Direction::forward ? AnimationStatus::forward : AnimationStatus::reverse);
  lastElapsed_ = 0;
  ticker_.start();
}

void AnimationController::fling(double velocity) {
  const double target = velocity >= 0 ? upper_ : lower_;
  direction_ = velocity >= 0 ? Direction::forward : Direction::reverse;
  // Ratio 1 with mass 1 and stiffness 500 gives a damping of about 44.7.
  auto sim = std::make_unique<SpringSimulation>(SpringDescription::withDampingRatio(1, 500, 1), value_, target,
                                                velocity, Tolerance{0.01, 0.01});
  animateWith(std::move(sim));
}

// Leaves value and status as they are, so a run cut short keeps its forward or reverse status.
void AnimationController::stop() {
  ticker_.stop();
  sim_.reset();
}

void AnimationController::tick(FrameTime elapsed) {
  if (!sim_) return;
  const double t = std::chrono::duration<double>(elapsed).count();
  lastElapsed_ = t;
  double v = std::clamp(sim_->x(t), lower_, upper_);
  const bool done = sim_->isDone(t);
  if (done) {
    // A time far past the duration makes the curve return exactly 1, which lands on the target.
    // Other simulations keep their last position, within tolerance of rest.
    if (auto* interp = dynamic_cast<InterpolationSimulation*>(sim_.get())) v = std::clamp(interp->x(1e300), lower_, upper_);
    ticker_.stop();
    sim_.reset();
  }
  // The value is stored and the run torn down before anyone is told, so a listener sees the final
  // state.
  value_ = v;
  if (done) settleStatus();
  notify_listeners();
}

void AnimationController::setStatus(AnimationStatus s) {
  if (s == status_) return;
  status_ = s;
  statusChanges_.notify_listeners();
}

// The bounds win over the direction: a reverse run that ends at 0.5 is dismissed, but any value at
// the upper bound is completed.
void AnimationController::settleStatus() {
  if (value_ <= lower_)
    setStatus(AnimationStatus::dismissed);
  else if (value_ >= upper_)
    setStatus(AnimationStatus::completed);
  else
    setStatus(direction_ == Direction::forward ? AnimationStatus::completed : AnimationStatus::dismissed);
}

}  // namespace zevo::kit
