#pragma once
// A scroll position: pixels, content extents and the activity moving it
// (idle, drag, fling, animateTo). Viewports report their extents; listeners
// hear every change of pixels. One scrollable at a time attaches to it.
// Main thread only.

#include <memory>
#include <optional>

#include "toolkit/async/clock.h"
#include "toolkit/async/listenable.h"
#include "toolkit/ui/animation/curves.h"

namespace zevo::kit {

class FrameScheduler;
class AnimationController;

class ScrollController : public ChangeNotifier {
 public:
  explicit ScrollController(double initialPixels = 0);
  ~ScrollController() override;
  ScrollController(const ScrollController&) = delete;
  ScrollController& operator=(const ScrollController&) = delete;

  bool hasPixels() const { return hasPixels_; }
  double pixels() const { return pixels_; }
  bool hasContentDimensions() const { return hasContent_; }
  double minScrollExtent() const { return min_; }
  double maxScrollExtent() const { return max_; }
  double viewportDimension() const { return viewport_; }
  bool atEdge() const { return pixels_ <= min_ || pixels_ >= max_; }

  // Moves to `v` clamped to the extents and returns the overscroll: the part
  // of the move that was refused (signed, 0 when all of it applied).
  virtual double setPixels(double v);
  // Stops any activity and moves.
  void jumpTo(double v);
  void animateTo(double v, Duration duration, CurvePtr curve = nullptr);
  // A fling with `velocity` px/s that stops at the ends.
  void fling(double velocity);
  void stopActivity();
  bool isScrolling() const;

  // Outside drivers (a smooth wheel glide) take the position with an
  // activity of their own; `onEnd` runs once when it is replaced or ends.
  void beginActivity(std::function<void()> onEnd);
  void endActivity();

  // Viewport side.
  void attach(FrameScheduler* scheduler) { scheduler_ = scheduler; }
  void detach(FrameScheduler* scheduler);
  FrameScheduler* scheduler() const { return scheduler_; }
  void applyViewportDimension(double v);
  // Returns whether pixels moved to fit the new extents.
  bool applyContentDimensions(double min, double max);

 private:
  void drive(double target, Duration d, CurvePtr curve);
  double pixels_;
  bool hasPixels_ = true;
  bool hasContent_ = false;
  double min_ = 0, max_ = 0, viewport_ = 0;
  FrameScheduler* scheduler_ = nullptr;
  std::unique_ptr<AnimationController> driver_;
  Subscription driverSub_;
  std::function<void()> activityEnd_;
};

}  // namespace zevo::kit
