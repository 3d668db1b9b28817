#pragma once
// What the player screens' views share of colour and motion: the theme's
// colour as the toolkit's and the ease-out cubic their fades and the hover
// animation use.

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/foundation/color.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

inline kit::Color kc(Color c) {
  return kit::Color::fromARGB(c.argb);
}

// cubic (0.215, 0.61, 0.355, 1.0)
const kit::CurvePtr& easeOutCubic();

// The player screens' pop-up menus take their colour and shape from the app
// background's base colour, so they match the profile theme.
// The base colour at 20 % (vivid background), 15 % (an active one) or 10 %
// over the scheme's surface container.
Color panelTint(const ThemeContext& ctx);
struct PanelCardShape {
  double radius = 18;
  Color border;  // 1 px inside the edge
};
// The base colour at 38 % over white, the result at 18 %.
PanelCardShape panelCardDecoration(const ThemeContext& ctx, double radius = 18);

}  // namespace zevo::ui
