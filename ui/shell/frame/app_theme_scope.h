#pragma once
// The app theme the root view provides to every screen below it, with the
// shell colours reduced from it, and its 200 ms fade from one theme to the
// next. Main thread only.

#include "toolkit/async/clock.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/common/theme_colors/theme_scope.h"

namespace zevo::ui {

inline constexpr kit::Duration kThemeFade = std::chrono::milliseconds(200);

// Provides `theme` (and the shell colours of its scheme) to `child`;
// themeContextOf finds it.
kit::ViewPtr provideAppTheme(const ThemeContext& theme, kit::ViewPtr child);

// Every colour role of `a` blended towards `b` by t (0..1), channel by
// channel in straight ARGB.
kit::ColorScheme lerpColorScheme(const kit::ColorScheme& a, const kit::ColorScheme& b, double t);

// Provides `theme` like provideAppTheme; when it changes, its colour roles
// fade linearly from the shown ones to the new ones over kThemeFade (the
// rest of the theme changes at once). `instant` (animations off) switches
// at once.
kit::ViewPtr animatedAppTheme(const ThemeContext& theme, bool instant, kit::ViewPtr child);

}  // namespace zevo::ui
