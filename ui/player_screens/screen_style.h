#pragma once
// What the player screens' views share of colour and motion: the theme's
// colour as the toolkit's and the ease-out cubic their fades and the hover
// animation use; their menus' tint and shape come from panel_tint.h.

#include "toolkit/ui/animation/curves.h"
#include "toolkit/ui/foundation/color.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/common/theme_colors/panel_tint.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

inline kit::Color kc(Color c) {
  return kit::Color::fromARGB(c.argb);
}

// cubic (0.215, 0.61, 0.355, 1.0)
const kit::CurvePtr& easeOutCubic();

}  // namespace zevo::ui
