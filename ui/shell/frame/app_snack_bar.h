#pragma once
// The app's snack bar: a notice in the app theme's snack-bar style (its
// container-highest background, 14 px on-surface text in the app font,
// radius 16) at the bottom of the nearest overlay, replacing one shown
// there, and above the player bar while one is shown, so it never covers
// the bar's buttons; from a dialog or a sheet it keeps off their box as well
// (above it when the box reaches down to the bar). Main thread only.

#include <chrono>
#include <functional>
#include <string>

#include "toolkit/async/clock.h"
#include "toolkit/ui/overlays/overlay.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

inline constexpr kit::Duration kNoticeDuration = std::chrono::seconds(4);

// A bar along the window's bottom edge that snack bars keep clear of (the
// player bar): where it was last drawn, its top's distance from the
// window's bottom edge is what a snack bar's bottom sits above.
kit::ViewPtr snackClearance(kit::ViewPtr bar);
// A snack bar's distance from the window's bottom edge: 16, or 8 above the
// highest bar shown.
double snackBarBottomMargin();

// Shows `text` as given (already translated) for `duration`; null when no
// overlay is above `ctx`.
kit::OverlayEntryPtr showAppSnackBar(kit::BuildContext& ctx, std::string text,
                                     kit::Duration duration = kNoticeDuration);
// The same with an action button (its label already translated).
kit::OverlayEntryPtr showAppSnackBar(kit::BuildContext& ctx, std::string text,
                                     std::string actionLabel, std::function<void()> onAction,
                                     kit::Duration duration = kNoticeDuration);

}  // namespace zevo::ui
