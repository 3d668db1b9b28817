/*
 * Passes the quality down the tree as a provided value and gathers it with the two platform inputs
 * into a MotionGate. The gate is a copy, so a view sees a later change only by calling
 * motionGateOf again.
 */
#include "ui/common/motion/motion_gate.h"

#include "toolkit/ui/widgets/implicit_animations.h"
#include "toolkit/ui/widgets/media.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {
// Its own type, so no other provided AnimationQuality is mistaken for it.
struct MotionQuality {
  kit::AnimationQuality value = kit::AnimationQuality::smooth;
  bool operator==(const MotionQuality&) const = default;
};
}  // namespace

kit::ViewPtr animationQualityScope(kit::AnimationQuality quality, kit::ViewPtr child) {
  // Provided and watched under the same file-local type, so the quality can be read only through
  // animationQualityOf.
  return kit::provide(MotionQuality{quality}, std::move(child));
}

kit::AnimationQuality animationQualityOf(kit::BuildContext& ctx) {
  const MotionQuality* q = kit::watch<MotionQuality>(ctx);
  return q ? q->value : kit::AnimationQuality::smooth;
}

MotionGate motionGateOf(kit::BuildContext& ctx) {
  MotionGate g;
  g.quality = animationQualityOf(ctx);
  g.platformDisabled = kit::mediaOf(ctx).disableAnimations;
  g.tickersEnabled = kit::tickersEnabled(ctx);
  return g;
}

}  // namespace zevo::ui
