/*
 * Copies the context theme's colour roles into a fresh ControlPalette and returns it by value.
 */
#include "ui/common/controls/control_palette.h"

#include "ui/base/theme/scheme_roles.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

ControlPalette controlPalette(const ThemeContext& ctx) {
  ControlPalette p;
  copySchemeRoles(ctx.theme.colors, p);
  return p;
}

}  // namespace zevo::ui
