#pragma once
// The app theme the root view provides to every screen below it, with the
// shell colours reduced from it. Main thread only.

#include "toolkit/ui/view.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

// The nearest provided theme context; the default preset's when none.
const ThemeContext& themeContextOf(kit::BuildContext& ctx);
// Provides `theme` (and the shell colours of its scheme) to `child`.
kit::ViewPtr provideAppTheme(const ThemeContext& theme, kit::ViewPtr child);

}  // namespace zevo::ui
