/*
 * Runs a controller between 0 (hidden) and 1 (shown) and turns its value into a visible width and
 * an opacity. A change of visibility or of the motion gate leads either to a jump through stopAt
 * or to a timed run from the present value. Each controller notification rebuilds the column, so
 * the space it takes in its parent follows the reveal.
 */
#include "ui/common/motion/sliding_column.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {

using std::chrono::milliseconds;

SlidingColumnTiming slidingColumnTiming(kit::AnimationQuality quality) {
  if (quality == kit::AnimationQuality::reduced) return {milliseconds(110), milliseconds(95)};
  return {milliseconds(210), milliseconds(180)};
}

SlidingColumnFrame slidingColumnFrame(const SlidingColumnOptions& o, double v, double curved) {
  // A negative, infinite or NaN width counts as 0.
  const double width = std::isfinite(o.width) ? std::max(0.0, o.width) : 0;
  if (v <= 0.001) return {false, 0, 1};
  // Between the ends, the curved value sets both results: a width of 240 at 0.5 gives 120 px and
  // opacity 0.5. With `instant` set and the column visible, the full width is used whatever v is.
  if (v < 0.999 && (!o.instant || !o.visible)) {
    const double c = std::clamp(curved, 0.0, 1.0);
    return {true, c * width, c};
  }
  return {true, width, 1};
}

namespace {

// On hiding, the value falls from 1 to 0 and passes this curve from its steep end, so the column
// shrinks fast at first and slowly at the end.
const kit::CurvePtr& hideCurve() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.55, 0.055, 0.675, 0.19);
  return c;
}

class SlidingColumnState : public kit::State<SlidingColumn> {
 public:
  // The value starts at its goal, so a column that is mounted visible does not slide in. The
  // durations given here are replaced by each run.
  void initState() override {
    const SlidingColumnTiming t = slidingColumnTiming(kit::AnimationQuality::smooth);
    controller_ = std::make_unique<kit::AnimationController>(
        kit::schedulerOf(context()), t.in, t.out, 0, 1, view().options.visible ? 1 : 0);
    sub_ = controller_->listen([this] { setState(); });
  }
  // A gate that closes during a run finishes it at once. One that opens while the value is off its
  // goal starts a run; a run already going is left alone.
  void didChangeDependencies() override {
    gate_ = motionGateOf(context());
    const double target = view().options.visible ? 1 : 0;
    const double v = controller_->value();
    if (instant()) {
      if (std::abs(v - target) > 0.001 || controller_->isAnimating()) stopAt(target);
    } else if (std::abs(v - target) > 0.001 && !controller_->isAnimating()) {
      run();
    }
  }
  void didUpdateView(const SlidingColumn& old) override {
    const SlidingColumnOptions& o = view().options;
    // Covers `instant` being set while the column is still opening: `visible` has not changed, so
    // the check below would return and let the run go on.
    if (o.instant && o.visible && controller_->value() < 0.999 && instant()) {
      stopAt(1);
      return;
    }
    if (o.visible == old.options.visible) return;
    if (instant()) {
      stopAt(o.visible ? 1 : 0);
    } else {
      run();
    }
  }
  void dispose() override {
    sub_.cancel();
    controller_.reset();
  }
  kit::ViewPtr build(kit::BuildContext&) override {
    const SlidingColumnOptions& o = view().options;
    const double v = controller_->value();
    const SlidingColumnFrame f = slidingColumnFrame(o, v, curved(v));
    if (!f.built) return kit::sizedBox(0, 0);
    // The child keeps its full width while the box is narrower: of 240 px with 120 visible, side
    // left shows the left half and side right the right half.
    const double full = slidingColumnFrame(o, 1, 1).width;
    kit::Position at{.top = 0, .bottom = 0, .width = full};
    (o.side == SlideSide::left ? at.left : at.right) = 0;
    // One structure while moving and at rest, so the column keeps its state.
    return kit::sizedBox(
        f.width, std::nullopt,
        kit::clipRect(kit::stack({kit::positioned(at, kit::opacity(f.opacity, view().child))},
                                 kit::Alignment::topLeft(), kit::StackFit::expand)));
  }

 private:
  // Instant when the gate is closed or the host asks for it.
  bool instant() const { return !gate_.allowed() || view().options.instant; }
  double curved(double v) const {
    const kit::CurvePtr& c = controller_->status() == kit::AnimationStatus::reverse
                                 ? hideCurve()
                                 : kit::curves::easeOutCubic();
    return c->transform(v);
  }
  void stopAt(double v) {
    // Stopped first, so the old run cannot write over the new value.
    controller_->stop();
    controller_->setValue(v);
  }
  void run() {
    // Read at each run, so a changed quality applies from the next one.
    const SlidingColumnTiming t = slidingColumnTiming(gate_.quality);
    controller_->setDuration(t.in);
    controller_->setReverseDuration(t.out);
    // From the current value, over the share of the duration left.
    if (view().options.visible) {
      controller_->animateTo(1);
    } else {
      controller_->animateBack(0);
    }
  }

  std::unique_ptr<kit::AnimationController> controller_;
  kit::Subscription sub_;
  MotionGate gate_;
};

}  // namespace

std::unique_ptr<kit::StateBase> SlidingColumn::createState() const {
  return std::make_unique<SlidingColumnState>();
}

kit::ViewPtr slidingColumn(SlidingColumnOptions options, kit::ViewPtr child) {
  return std::make_shared<SlidingColumn>(options, std::move(child));
}

}  // namespace zevo::ui
