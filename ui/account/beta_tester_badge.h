#pragma once
// The small mark after a tester's name: the app mark filled with a rainbow
// gradient that flows while the pointer is over it (one period in 3.8 s;
// still at phase 0.18 until then, and where it was left afterwards), with
// the tooltip "Бета-тестер". It repaints in a layer of its own and never
// rebuilds what surrounds it. Main thread only.

#include <optional>
#include <utility>

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

inline constexpr double kTesterBadgeStillPhase = 0.18;
inline constexpr double kTesterBadgeCycleSeconds = 3.8;

// The gradient's ends at phase x in the box's alignment coordinates
// (−1 … 1): from (2x − 1, x − 0.5) to (2x + 1, x + 0.5); the gradient
// repeats beyond them, so phase 1 draws as phase 0.
std::pair<kit::Alignment, kit::Alignment> testerBadgeGradientEnds(double phase);

// 22 px when compact, else 32, unless `size` is given.
kit::ViewPtr betaTesterBadge(bool compact = true, std::optional<double> size = std::nullopt);

}  // namespace zevo::ui
