/*
 * Holds one scroll position and the single activity that may be moving it, either an animation it
 * drives itself or an outside one known by its end callback. Starting an activity stops the
 * previous one first. Moves go through setPixels, which clamps to the extents once a viewport has
 * reported them and notifies listeners of real changes; new extents can also pull the position in.
 */
#include "toolkit/ui/scrolling/scroll_controller.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/animation/animation_controller.h"

namespace zevo::kit {

namespace {
// Velocity falls to 13.5 % each second: a fling of v px/s travels v/2.
constexpr double kFlingDrag = 0.135;
constexpr double kRestVelocity = 10;
}  // namespace

ScrollController::ScrollController(double initialPixels) : pixels_(initialPixels) {}

ScrollController::~ScrollController() { stopActivity(); }

// With a range of 0 to 600, a request for 630 leaves the position at 600 and returns 30. A value
// that is not finite changes nothing and returns 0.
double ScrollController::setPixels(double v) {
  if (!std::isfinite(v)) return 0;
  const double clamped = hasContent_ ? std::clamp(v, min_, std::max(min_, max_)) : v;
  const double over = v - clamped;
  if (clamped != pixels_) {
    pixels_ = clamped;
    notify_listeners();
  }
  return over;
}

void ScrollController::jumpTo(double v) {
  stopActivity();
  setPixels(v);
}

void ScrollController::stopActivity() {
  driverSub_.cancel();
  driver_.reset();
  // The callback is taken out before it runs, so one that stops the controller again is not called
  // twice.
  if (auto end = std::exchange(activityEnd_, nullptr)) end();
}

bool ScrollController::isScrolling() const { return (driver_ && driver_->isAnimating()) || activityEnd_; }

void ScrollController::beginActivity(std::function<void()> onEnd) {
  stopActivity();
  activityEnd_ = std::move(onEnd);
}

void ScrollController::endActivity() {
  if (auto end = std::exchange(activityEnd_, nullptr)) end();
}

void ScrollController::detach(FrameScheduler* scheduler) {
  // A scheduler that is no longer the attached one changes nothing.
  if (scheduler_ != scheduler) return;
  stopActivity();
  scheduler_ = nullptr;
}

void ScrollController::drive(double target, Duration d, CurvePtr curve) {
  stopActivity();
  if (!scheduler_) {
    setPixels(target);
    return;
  }
  driver_ = AnimationController::unbounded(*scheduler_, pixels_);
  driverSub_ = driver_->listen([this] {
    const double over = setPixels(driver_->value());
    if (std::abs(over) > 0.001) stopActivity();  // hit an end
  });
  driver_->animateTo(target, d, std::move(curve));
}

void ScrollController::animateTo(double v, Duration d, CurvePtr curve) {
  if (hasContent_) v = std::clamp(v, min_, std::max(min_, max_));
  drive(v, d, std::move(curve));
}

void ScrollController::fling(double velocity) {
  stopActivity();
  // A slow release still stops what was running, then leaves the position alone, as does a
  // controller with no scheduler to drive frames.
  if (!scheduler_ || std::abs(velocity) < kRestVelocity) return;
  driver_ = AnimationController::unbounded(*scheduler_, pixels_);
  driverSub_ = driver_->listen([this] {
    const double over = setPixels(driver_->value());
    if (std::abs(over) > 0.001) stopActivity();
  });
  driver_->animateWith(std::make_unique<FrictionSimulation>(kFlingDrag, pixels_, velocity, Tolerance{0.001, kRestVelocity}));
}

void ScrollController::applyViewportDimension(double v) { viewport_ = v; }

bool ScrollController::applyContentDimensions(double min, double max) {
  hasContent_ = true;
  min_ = min;
  max_ = std::max(min, max);
  const double clamped = std::clamp(pixels_, min_, max_);
  if (clamped == pixels_) return false;
  // The content shrank under the position: follow it (the viewport laying
  // out now ignores the notification it causes).
  pixels_ = clamped;
  notify_listeners();
  return true;
}

}  // namespace zevo::kit
