#pragma once
// The player panels' pop-up menus take their colour and shape from the app
// background's base colour, so they match the profile theme (the player
// screens' menus and the side panel's lyrics menu).

#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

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
