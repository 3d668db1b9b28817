#pragma once
// A value that runs over time on the frame scheduler: forward/reverse with
// their own durations, animateTo along a curve, repeat, springs and flings,
// bounded (default 0..1) or unbounded. Listeners hear each new value; status
// listeners hear dismissed/forward/reverse/completed changes.
// Main thread only; dispose (or destroy) it before its scheduler.

#include <memory>
#include <optional>

#include "toolkit/async/clock.h"
#include "toolkit/async/listenable.h"
#include "toolkit/ui/animation/simulation.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"

namespace zevo::kit {

enum class AnimationStatus { dismissed, forward, reverse, completed };

class AnimationController : public ChangeNotifier {
 public:
  AnimationController(FrameScheduler& scheduler, Duration duration, std::optional<Duration> reverseDuration = {},
                      double lower = 0, double upper = 1, double value = 0);
  static constexpr double kHuge = 1e300;
  static std::unique_ptr<AnimationController> unbounded(FrameScheduler& scheduler, double value = 0);
  ~AnimationController() override;

  double value() const { return value_; }
  // Jumps there (clamped), stopping any run.
  void setValue(double v);
  double velocity() const;
  AnimationStatus status() const { return status_; }
  const ChangeNotifier& statusChanges() const { return statusChanges_; }
  bool isAnimating() const { return ticker_.isActive(); }
  double lowerBound() const { return lower_; }
  double upperBound() const { return upper_; }

  void setDuration(Duration d) { duration_ = d; }
  void setReverseDuration(std::optional<Duration> d) { reverseDuration_ = d; }

  void forward(std::optional<double> from = {});
  void reverse(std::optional<double> from = {});
  // Runs to `target` over `duration` (default: the share of the full
  // duration the distance represents).
  void animateTo(double target, std::optional<Duration> duration = {}, CurvePtr curve = nullptr);
  void animateBack(double target, std::optional<Duration> duration = {}, CurvePtr curve = nullptr);
  // Loops lower→upper (and back with `reverse`) until stopped.
  void repeat(bool reverse = false, std::optional<Duration> period = {});
  // Drives the value by a simulation until it is done.
  void animateWith(std::unique_ptr<Simulation> sim);
  // A critically damped spring towards the upper (velocity ≥ 0) or lower end.
  void fling(double velocity = 1);
  void stop();
  // Pauses ticking (ticker gating for a subtree), keeping the run.
  void setMuted(bool muted) { ticker_.setMuted(muted); }

 private:
  enum class Direction { forward, reverse };
  void run(double target, Duration d, CurvePtr curve);
  void tick(FrameTime elapsed);
  void setStatus(AnimationStatus s);
  void settleStatus();

  Duration duration_;
  std::optional<Duration> reverseDuration_;
  double lower_, upper_;
  double value_;
  AnimationStatus status_ = AnimationStatus::dismissed;
  Direction direction_ = Direction::forward;
  std::unique_ptr<Simulation> sim_;
  double lastElapsed_ = 0;
  Ticker ticker_;
  ChangeNotifier statusChanges_;
};

}  // namespace zevo::kit
