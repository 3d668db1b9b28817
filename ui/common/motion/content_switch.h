#pragma once
// The controller behind a view that swaps its content (a page, a tab's
// tile): at rest at 1, run from 0 for each new content, put at rest when the
// gate closes mid-run. Its owner state rebuilds on every value.

#include <memory>

#include "toolkit/async/clock.h"
#include "toolkit/async/subscription.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/motion/motion_gate.h"

namespace zevo::ui {

class ContentSwitch {
 public:
  // From the owner's initState.
  void init(kit::StateBase& owner, kit::Duration duration);
  // From the owner's didChangeDependencies: reads the gate for its context.
  void dependenciesChanged(kit::BuildContext& ctx);
  // A new content: runs from 0 over `duration`, or rests at once when it is
  // not positive.
  void play(kit::Duration duration);
  void dispose();

  double value() const { return controller_ ? controller_->value() : 1; }
  const MotionGate& gate() const { return gate_; }

 private:
  std::unique_ptr<kit::AnimationController> controller_;
  kit::Subscription sub_;
  MotionGate gate_;
};

}  // namespace zevo::ui
