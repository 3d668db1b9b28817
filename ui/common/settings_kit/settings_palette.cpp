/*
 * Gathers the theme's colours, panel decoration and dialog colours into one self-contained value
 * for the given context.
 */
#include "ui/common/settings_kit/settings_palette.h"

#include "ui/base/theme/scheme_roles.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

SettingsPalette settingsPalette(const ThemeContext& ctx) {
  const ColorScheme& c = ctx.theme.colors;
  SettingsPalette p;
  copySchemeRoles(c, p);
  // The contrast colour is derived from the same accent that fills `primary`, so text on
  // accent-filled controls must change together with it.
  p.onPrimaryContrast = contrastTextColor(c.primary).argb;
  const PanelDecoration panel = panelDecoration(ctx);
  p.panelFill = panel.fill.argb;
  p.panelBorder = panel.border.color.argb;
  p.panelBorderWidth = panel.border.width;
  p.dialogSurface = dialogSurfaceColor(ctx).argb;
  p.dialogBorder = dialogBorderColor(ctx);
  return p;
}

}  // namespace zevo::ui
