#include "ui/common/controls/tests/palette_fixture.h"

#include "ui/common/theme/app_scheme.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui::testing_fixture {

ControlPalette violetControls() {
  ThemeContext ctx;
  ctx.theme = appThemeFromScheme(presetScheme(*findThemePreset("obsidian_violet")));
  ctx.presetId = "obsidian_violet";
  return controlPalette(ctx);
}

}  // namespace zevo::ui::testing_fixture
