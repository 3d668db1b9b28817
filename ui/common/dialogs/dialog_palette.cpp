/*
 * Derives the dialog colours from the current theme context: one function packs them into plain
 * integers for painting, another returns a changed copy of the whole theme.
 */
#include "ui/common/dialogs/dialog_palette.h"

#include "ui/base/theme/scheme_roles.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

std::uint32_t dialogBorderColor(const ThemeContext& ctx) {
  // A black base channel mixed at 36 % over white comes to about 163 (255 × 0.64); the result is
  // then used at 16 % opacity.
  return kit::over(appBaseColor(ctx).withOpacity(0.36), kWhite).withOpacity(0.16).argb;
}

DialogPalette dialogPalette(const ThemeContext& ctx) {
  const ColorScheme& c = ctx.theme.colors;
  DialogPalette p;
  // Runs first so that the assignments below win over whatever it copies.
  copySchemeRoles(c, p);
  p.surface = dialogSurfaceColor(ctx).argb;  // not the scheme's surface
  p.border = dialogBorderColor(ctx);
  p.destructiveBorder = c.error.withOpacity(0.30).argb;
  return p;
}

AppTheme confirmDialogTheme(const ThemeContext& ctx) {
  AppTheme t = ctx.theme;
  auto& c = t.colors;
  c.surfaceContainerLowest = Color(0xFF1C1B20u);
  c.surfaceContainerLow = Color(0xFF201F24u);
  c.surfaceContainer = Color(0xFF2B292Fu);
  c.surfaceContainerHigh = Color(0xFF36343Au);
  c.surfaceContainerHighest = Color(0xFF3E3B44u);
  c.primaryContainer = c.primaryContainer.opaque();
  c.secondaryContainer = c.secondaryContainer.opaque();
  c.errorContainer = c.errorContainer.opaque();
  c.outlineVariant = c.outlineVariant.opaque();
  t.dialog.backgroundColor = dialogSurfaceColor(ctx);
  t.dialog.surfaceTint = Color(0x00000000u);
  return t;
}

}  // namespace zevo::ui
