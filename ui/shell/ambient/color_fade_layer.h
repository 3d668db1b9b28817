#pragma once
// A layer that paints with one colour and cross-fades to a new target colour
// on the shared animation clock: progress grows by the clock's dt over the
// duration (at least 0.1 s), eased by the curve; at the end it shows the
// target and leaves the clock. It jumps instead under a test binding, with a
// zero duration, when the platform asks that animations stop, or while
// tickers are muted for the subtree. Main thread only.

#include <functional>
#include <memory>

#include "toolkit/async/clock.h"
#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class ColorFadeLayer : public kit::StatefulView {
 public:
  kit::Color target;
  std::function<kit::ViewPtr(kit::Color)> builder;
  kit::Duration duration{0};
  kit::CurvePtr curve;                 // linear when null
  kit::AnimationClock* clock = nullptr;  // the process-wide clock when null
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The ease of the ambient fades: cubic (0.215, 0.61, 0.355, 1.0).
kit::CurvePtr ambientFadeCurve();

kit::ViewPtr colorFadeLayer(kit::Color target, kit::Duration duration,
                            std::function<kit::ViewPtr(kit::Color)> builder,
                            kit::AnimationClock* clock = nullptr);

}  // namespace zevo::ui
