/*
 * Wraps one controller whose value 1 means settled. init has to come before dependenciesChanged
 * and play, which use the controller unchecked.
 */
#include "ui/common/motion/content_switch.h"

#include "toolkit/ui/widgets/element.h"

namespace zevo::ui {

void ContentSwitch::init(kit::StateBase& owner, kit::Duration duration) {
  controller_ =
      std::make_unique<kit::AnimationController>(kit::schedulerOf(owner.context()), duration);
  // Set before listening, so this first value asks for no rebuild from within initState.
  controller_->setValue(1);
  sub_ = controller_->listen([&owner] { owner.setState(); });
}

void ContentSwitch::dependenciesChanged(kit::BuildContext& ctx) {
  gate_ = motionGateOf(ctx);
  // A controller already resting at 1 is left alone.
  if (!gate_.allowed() && (controller_->value() < 1 || controller_->isAnimating()))
    controller_->setValue(1);
}

void ContentSwitch::play(kit::Duration duration) {
  if (duration <= kit::Duration{0}) {
    controller_->setValue(1);
    return;
  }
  controller_->setDuration(duration);
  controller_->forward(0.0);
}

void ContentSwitch::dispose() {
  sub_.cancel();
  controller_.reset();
}

}  // namespace zevo::ui
