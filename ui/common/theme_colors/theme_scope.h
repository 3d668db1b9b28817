#pragma once
// The theme context a view finds above it: the root view provides it (with
// the shell colours, ui/shell/frame/app_theme_scope.h), every screen and
// shared piece reads it. Main thread only.

#include "toolkit/ui/widgets/view.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

// The nearest provided theme context; the default preset's when none.
const ThemeContext& themeContextOf(kit::BuildContext& ctx);
// Provides `theme` to `child`.
kit::ViewPtr provideThemeContext(const ThemeContext& theme, kit::ViewPtr child);

}  // namespace zevo::ui
