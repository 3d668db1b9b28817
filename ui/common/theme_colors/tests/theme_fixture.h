#pragma once
// The theme context the view tests of ui/common draw with. Kept apart from
// view code: theme headers and toolkit views use different colour types.

#include "ui/base/theme/app_scheme.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui::testing_fixture {

// The default preset, no profile background.
inline ThemeContext violetContext() {
  ThemeContext ctx;
  const ThemePreset* p = findThemePreset("obsidian_violet");
  ctx.theme = appThemeFromScheme(presetScheme(*p));
  ctx.presetId = "obsidian_violet";
  return ctx;
}

}  // namespace zevo::ui::testing_fixture
