#include "ui/player_screens/screen_style.h"

#include <memory>

namespace zevo::ui {

const kit::CurvePtr& easeOutCubic() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}

Color panelTint(const ThemeContext& ctx) {
  const double a = ctx.vivid ? 0.20 : ctx.backgroundActive ? 0.15 : 0.10;
  return kit::over(appBaseColor(ctx).withOpacity(a), ctx.theme.colors.surfaceContainer.opaque());
}

PanelCardShape panelCardDecoration(const ThemeContext& ctx, double radius) {
  return {radius, kit::over(appBaseColor(ctx).withOpacity(0.38), kWhite).withOpacity(0.18)};
}

}  // namespace zevo::ui
