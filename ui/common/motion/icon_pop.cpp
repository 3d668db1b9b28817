/*
 * A pop is one controller run from 0 to 1, turned into a scale on each build. Rest is 0 here, so
 * the status listener returns the controller there after a run; the scale is 1 at both ends, so
 * that reset cannot be seen.
 */
#include "ui/common/motion/icon_pop.h"

#include <chrono>

#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {

double iconPopScale(double t) {
  static const kit::CurvePtr grow = std::make_shared<kit::Cubic>(0.22, 1.0, 0.36, 1.0);
  // Written as a negation so that a NaN also gives scale 1.
  if (!(t > 0) || t >= 1) return 1;
  // The two parts meet without a jump: growth nears 1.15 as t nears 0.45, where the second part
  // starts from 1.15 - 0. At t = 0.725 the settling curve is read at 0.5.
  if (t < 0.45) return 1 + 0.15 * grow->transform(t / 0.45);
  return 1.15 - 0.15 * kit::curves::easeOutCubic()->transform((t - 0.45) / 0.55);
}

namespace {

class IconPopState : public kit::State<IconPop> {
 public:
  void initState() override {
    controller_ = std::make_unique<kit::AnimationController>(kit::schedulerOf(context()),
                                                             std::chrono::milliseconds(300));
    sub_ = controller_->listen([this] { setState(); });
    statusSub_ = controller_->statusChanges().listen([this] {
      const kit::AnimationStatus s = controller_->status();
      if (s == kit::AnimationStatus::completed || s == kit::AnimationStatus::dismissed) rest();
    });
  }
  void didChangeDependencies() override {
    platformDisabled_ = kit::mediaOf(context()).disableAnimations;
  }
  void didUpdateView(const IconPop& old) override {
    if (!view().active || platformDisabled_) {
      // Deactivating in mid-pop snaps the scale back to 1, while an icon already at rest is not
      // touched.
      if (controller_->isAnimating() || controller_->value() != 0) rest();
    } else if (!old.active) {
      // Reached only on the change from inactive to active; an update that stays active lets a
      // running pop go on.
      controller_->forward(0.0);
    }
  }
  void dispose() override {
    // Both listeners capture this state, so they are cancelled before the controller goes.
    statusSub_.cancel();
    sub_.cancel();
    controller_.reset();
  }
  kit::ViewPtr build(kit::BuildContext&) override {
    const double s = iconPopScale(controller_->value());
    return kit::transform(kit::Transform2D::scaling(s, s),
                          view().active ? view().activeIcon : view().icon);
  }

 private:
  void rest() {
    controller_->stop();
    controller_->setValue(0);
  }
  std::unique_ptr<kit::AnimationController> controller_;
  kit::Subscription sub_, statusSub_;
  bool platformDisabled_ = false;
};

}  // namespace

std::unique_ptr<kit::StateBase> IconPop::createState() const {
  return std::make_unique<IconPopState>();
}

kit::ViewPtr iconPop(bool active, kit::ViewPtr icon, kit::ViewPtr activeIcon) {
  return std::make_shared<IconPop>(active, std::move(icon), std::move(activeIcon));
}

}  // namespace zevo::ui
