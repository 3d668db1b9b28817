#pragma once
// Smooth wheel scrolling: under the wrapper a wheel turn moves a target and
// the scrollable under the pointer glides to it on a critically damped spring
// (ω = 18/s); further turns add to the target. The wrapper claims each wheel
// signal before the scrollables inside; with Control, Alt or Meta held, or
// when the quality is not smooth, it leaves the wheel to them. While glides
// run, wheelScrollActive() is true so hover effects can stay off.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_flex.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/scrolling/scroll_controller.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

class Ticker;

// True while smooth glides run, until the pointer is pressed or moves more
// than 4 logical pixels.
ValueNotifier<bool>& wheelScrollActive();
int activeGlideCount();

// Marks a scrollable on the hit path (placed just outside its own wheel
// handler) so the wrapper can find its position.
class RenderScrollableMarker : public RenderProxy {
 public:
  RenderScrollableMarker(std::weak_ptr<ScrollController> c, Axis axis, bool reversed = false)
      : controller_(std::move(c)), axis_(axis), reversed_(reversed) {}
  void set(std::weak_ptr<ScrollController> c, Axis axis, bool reversed) {
    controller_ = std::move(c);
    axis_ = axis;
    reversed_ = reversed;
  }
  std::shared_ptr<ScrollController> controller() const { return controller_.lock(); }
  Axis axis() const { return axis_; }
  bool reversed() const { return reversed_; }

 private:
  std::weak_ptr<ScrollController> controller_;
  Axis axis_;
  bool reversed_;
};

// One glide of one scroll position.
class SmoothWheelScrollActivity : public std::enable_shared_from_this<SmoothWheelScrollActivity> {
 public:
  static constexpr double kOmega = 18;
  static constexpr double kSettleDistance = 0.35;
  static constexpr double kSettleSpeed = 12;
  static constexpr double kSnap = 0.001;
  static constexpr double kOverscroll = 0.001;
  static constexpr double kReversalDamping = 0.15;

  SmoothWheelScrollActivity(std::shared_ptr<ScrollController> position, double target, std::function<void()> onDone);
  ~SmoothWheelScrollActivity();
  void start();
  void retarget(double delta);
  // One spring step at ticker time `elapsed` (seconds since start).
  void tick(double elapsed);
  void dispose();

  double target() const { return target_; }
  double velocity() const { return velocity_; }
  bool disposed() const { return disposed_; }

 private:
  void finish();
  std::weak_ptr<ScrollController> position_;
  std::function<void()> onDone_;
  std::unique_ptr<Ticker> ticker_;
  double target_;
  double velocity_ = 0;
  std::optional<double> lastElapsed_;
  bool disposed_ = false;
};

// The running glide of `position`, if any (the registry holds no position
// alive).
std::shared_ptr<SmoothWheelScrollActivity> glideFor(const ScrollController* position);

// Starts a glide, or adds the step to the running one.
void startSmoothWheelScroll(const std::shared_ptr<ScrollController>& position, double delta);

struct SmoothScrollOptions {
  // The current animation quality; smooth when unset.
  std::function<AnimationQuality()> quality;
};

ViewPtr smoothScrollWrapper(ViewPtr child, SmoothScrollOptions options = {});

}  // namespace zevo::kit
