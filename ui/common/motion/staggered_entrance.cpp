/*
 * Fades, shifts and scales a child into place after it is mounted, with a longer wait for higher
 * indices. The wait is part of a single controller run: the timing adds it to the duration and
 * reports its share, and the frame function holds the first pose until that share has passed. The
 * first look at the motion gate decides between playing and jumping to the end; later ones only
 * finish or resume the run.
 */
#include "ui/common/motion/staggered_entrance.h"

#include <algorithm>
#include <cmath>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/common/motion/page_switch_timing.h"

namespace zevo::ui {

using std::chrono::milliseconds;

namespace {
// Items after the eighth wait no longer than it does: at most 7 steps, 126 ms at factor 1.
int clampedIndex(int i) {
  return std::clamp(i, 0, 7);
}
double stepMs(const StaggeredEntranceOptions& o) {
  // A negative factor removes the wait; an infinite or NaN one counts as 1.
  return 18.0 * (std::isfinite(o.factor) ? std::max(0.0, o.factor) : 1.0);
}
}  // namespace

StaggeredTiming staggeredTiming(const StaggeredEntranceOptions& o) {
  const int i = clampedIndex(o.index);
  const double base = std::chrono::duration<double, std::milli>(o.duration).count();
  // The movement itself is capped at 210 ms. With a 210 ms duration, index 3 and factor 1 the
  // total is 210 + 54 = 264 ms and the wait's share 54 / 264 ≈ 0.2.
  const double ms = std::max(0.0, std::min(base, 210.0)) + stepMs(o) * i;
  StaggeredTiming t;
  t.duration =
      std::chrono::duration_cast<kit::Duration>(std::chrono::duration<double, std::milli>(ms));
  // Without the check, a zero duration at index 0 would divide 0 by 0.
  t.delayFraction = ms < 1 ? 0 : stepMs(o) * i / ms;
  return t;
}

// The reduced quality skips the entrance as well; there is no shorter variant.
bool staggeredEntranceSkips(const MotionGate& gate, bool rapidBurst) {
  return !(gate.tickersEnabled && !gate.platformDisabled &&
           gate.quality == kit::AnimationQuality::smooth) ||
         rapidBurst;
}

StaggeredFrame staggeredFrame(const StaggeredEntranceOptions& o, double t) {
  // With a share of 0.2, the child stays at opacity 0.18 and scale 0.988, shifted by the full
  // distance, until t passes 0.2.
  const double b = staggeredTiming(o).delayFraction;
  static const kit::CurvePtr slideCurve = std::make_shared<kit::Cubic>(0.16, 1.0, 0.3, 1.0);
  const kit::Interval slide(b, 1, slideCurve), fade(b, 1, kit::curves::easeOutCubic());
  const double s = slide.transform(t);
  StaggeredFrame f;
  f.opacity = 0.18 + 0.82 * fade.transform(t);
  if (std::abs(1 - s) >= 0.0005) {
    f.dy = o.distance * (1 - s);
    f.scale = 0.988 + 0.012 * s;
  }
  return f;
}

namespace {

class StaggeredEntranceState : public kit::State<StaggeredEntrance> {
 public:
  void initState() override {
    controller_ = std::make_unique<kit::AnimationController>(
        kit::schedulerOf(context()), staggeredTiming(view().options).duration);
    sub_ = controller_->listen([this] { setState(); });
  }
  void didChangeDependencies() override {
    const bool skip = staggeredEntranceSkips(motionGateOf(context()),
                                             isInRapidSwitchBurst() || firstFramePending());
    const bool completed = controller_->status() == kit::AnimationStatus::completed;
    // The time limit is checked on this first pass only, so a run that has begun may go on past
    // it.
    if (!started_) {
      started_ = true;
      const auto& until = view().options.playUntil;
      if (skip || (until && kit::clock().now() > *until)) {
        controller_->setValue(1);
      } else {
        controller_->forward();
      }
      return;
    }
    // A reason to skip that appears during the run ends it at the final pose; a completed entrance
    // is not played again.
    if (skip && !completed) {
      controller_->setValue(1);
    } else if (!skip && !completed && !controller_->isAnimating()) {
      controller_->forward();
    }
  }
  // The listener calls setState, so it is cancelled before the controller goes.
  void dispose() override {
    sub_.cancel();
    controller_.reset();
  }
  kit::ViewPtr build(kit::BuildContext&) override {
    const StaggeredFrame f = staggeredFrame(view().options, controller_->value());
    const kit::Transform2D t =
        kit::Transform2D::translation(0, f.dy) * kit::Transform2D::scaling(f.scale, f.scale);
    // Both wrappers stay at rest too, so the tree keeps its shape when the entrance ends.
    return kit::opacity(f.opacity, kit::transform(t, view().child));
  }

 private:
  std::unique_ptr<kit::AnimationController> controller_;
  kit::Subscription sub_;
  bool started_ = false;
};

}  // namespace

std::unique_ptr<kit::StateBase> StaggeredEntrance::createState() const {
  return std::make_unique<StaggeredEntranceState>();
}

kit::ViewPtr staggeredEntrance(StaggeredEntranceOptions options, kit::ViewPtr child) {
  return std::make_shared<StaggeredEntrance>(options, std::move(child));
}

}  // namespace zevo::ui
