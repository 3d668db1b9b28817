#include "ui/common/settings_kit/settings_palette.h"

#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

SettingsPalette settingsPalette(const ThemeContext& ctx) {
  const ColorScheme& c = ctx.theme.colors;
  SettingsPalette p;
  p.primary = c.primary.argb;
  p.onPrimaryContrast = contrastTextColor(c.primary).argb;
  p.onSurface = c.onSurface.argb;
  p.onSurfaceVariant = c.onSurfaceVariant.argb;
  p.surface = c.surface.argb;
  p.surfaceContainer = c.surfaceContainer.argb;
  p.secondaryContainer = c.secondaryContainer.argb;
  p.onSecondaryContainer = c.onSecondaryContainer.argb;
  p.outlineVariant = c.outlineVariant.argb;
  const PanelDecoration panel = panelDecoration(ctx);
  p.panelFill = panel.fill.argb;
  p.panelBorder = panel.border.color.argb;
  p.panelBorderWidth = panel.border.width;
  p.dialogSurface = dialogSurfaceColor(ctx).argb;
  p.dialogBorder = dialogBorderColor(ctx);
  return p;
}

}  // namespace zevo::ui
