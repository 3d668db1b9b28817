/*
 * Blends the app background's base colour over a solid backdrop for panel fills and borders; a
 * vivid background takes precedence over an active one.
 */
#include "ui/common/theme_colors/panel_tint.h"

namespace zevo::ui {

Color panelTint(const ThemeContext& ctx) {
  const double a = ctx.vivid ? 0.20 : ctx.backgroundActive ? 0.15 : 0.10;
  return kit::over(appBaseColor(ctx).withOpacity(a), ctx.theme.colors.surfaceContainer.opaque());
}

PanelCardShape panelCardDecoration(const ThemeContext& ctx, double radius) {
  return {radius, kit::over(appBaseColor(ctx).withOpacity(0.38), kWhite).withOpacity(0.18)};
}

}  // namespace zevo::ui
