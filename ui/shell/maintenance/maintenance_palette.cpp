/*
 * Derives the dialog palette from the current accent and theme preset, read at the time of the
 * call, so a palette made earlier does not follow later changes.
 */
#include "ui/base/ui_preferences.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/shell/maintenance/maintenance_dialog.h"

namespace zevo::ui {

DialogPalette currentDialogPalette() {
  const UiPreferences& p = uiPreferences();
  // Stays empty unless the preferences hold a dynamic accent.
  std::optional<kit::ArgbColor> dynamic;
  if (p.dynamicAccentColor) dynamic = kit::ArgbColor(*p.dynamicAccentColor);
  ThemeContext ctx;
  ctx.theme = selectAppTheme(p.accentName.value(), p.themePresetId.value(), dynamic);
  ctx.presetId = p.themePresetId.value();
  return dialogPalette(ctx);
}

}  // namespace zevo::ui
