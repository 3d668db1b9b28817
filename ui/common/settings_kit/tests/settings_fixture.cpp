/*
 * Builds each palette from one shared theme context, so the glass palette differs from the violet
 * one only in the tint, the active background and the base colour.
 */
#include "ui/common/settings_kit/tests/settings_fixture.h"

#include "ui/common/theme_colors/app_theme.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui::testing_fixture {
namespace {

ThemeContext violet() {
  ThemeContext ctx;
  ctx.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  ctx.presetId = "obsidian_violet";
  return ctx;
}

}  // namespace

SettingsPalette violetSettings() { return settingsPalette(violet()); }

SettingsPalette glassSettings() {
  ThemeContext ctx = violet();
  // Tinting works on a finished theme, so it follows the selection made in violet().
  ctx.theme = tintThemeForProfile(ctx.theme, false);
  ctx.backgroundActive = true;
  ctx.appBaseColor = Color(0xFF2EC4B6u);
  return settingsPalette(ctx);
}

DialogPalette violetDialog() { return dialogPalette(violet()); }

}  // namespace zevo::ui::testing_fixture
