#pragma once
// The zoom factor the main shell lays out at, and its compact rule. Pure.

#include "toolkit/ui/foundation/geometry.h"

namespace zevo::ui {

inline constexpr double kMinShellZoom = 0.85, kMaxShellZoom = 1.65;

// The factor for large screens: 1.28 from 3000 × 1600 logical pixels, 1.12
// from 2100 × 1150, else 1.
double baseUiZoom(kit::Size window);
// base × user zoom (1 when the user zoom is not finite), clamped to
// 0.85..1.65.
double effectiveUiZoom(kit::Size window, double userZoom);
// Whether the shell scales at all: a real window and a factor away from 1.
bool shellIsZoomed(kit::Size window, double zoom);
// The size the shell lays out at: the window divided by the zoom when it
// scales, else the window.
kit::Size logicalShellSize(kit::Size window, double zoom);
// The sidebar narrows to its rail below 1040 logical pixels.
bool isCompactShell(double logicalWidth);
// The top inset that keeps the window frame's title strip free.
double shellTopInset(double zoom);

}  // namespace zevo::ui
