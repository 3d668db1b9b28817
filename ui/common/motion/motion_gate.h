#pragma once
// The rule every animated view applies before it animates: the app's
// animation quality is not off, the platform has not asked that animations
// stop (MediaData::disableAnimations) and tickers run for the subtree
// (kit::tickersEnabled). Where the gate is closed a view shows its end
// state at once. The quality reaches views through a scope the root view
// installs; without one it is smooth.

#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// Gives the subtree the app's animation quality; views that read it rebuild
// (and see a dependency change) when it changes.
kit::ViewPtr animationQualityScope(kit::AnimationQuality quality, kit::ViewPtr child);
// The nearest quality, smooth without a scope; registers `ctx` as dependent.
kit::AnimationQuality animationQualityOf(kit::BuildContext& ctx);

struct MotionGate {
  kit::AnimationQuality quality = kit::AnimationQuality::smooth;
  bool platformDisabled = false;
  bool tickersEnabled = true;
  bool allowed() const {
    return quality != kit::AnimationQuality::off && !platformDisabled && tickersEnabled;
  }
  bool smooth() const { return allowed() && quality == kit::AnimationQuality::smooth; }
  bool reduced() const { return quality == kit::AnimationQuality::reduced; }
  bool operator==(const MotionGate&) const = default;
};

// The three inputs for `ctx`, each registered as a dependency.
MotionGate motionGateOf(kit::BuildContext& ctx);

}  // namespace zevo::ui
