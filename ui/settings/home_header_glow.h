#pragma once
// The home header's glow over the window: while the home tab is shown it
// draws the header's wave band where the home page published its rectangle,
// across the whole width, brighter over an app background, fading as the
// page scrolls and clipped below the window's top 58 px. It takes no
// pointer input. Main thread only.

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct HeaderRect;

// The band's level: the rect's visibility × 1.3 over a vivid background,
// × 1.15 over another background, else × 1; none (nothing drawn) without a
// rect, at visibility 0.01 or less or at height 4 or less.
std::optional<double> homeGlowLevel(const std::optional<HeaderRect>& rect, bool vivid,
                                    bool background);

kit::ViewPtr homeHeaderGlow();

}  // namespace zevo::ui
