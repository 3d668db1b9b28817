#include "ui/common/controls/control_palette.h"

#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

ControlPalette controlPalette(const ThemeContext& ctx) {
  const ColorScheme& c = ctx.theme.colors;
  ControlPalette p;
  p.primary = c.primary.argb;
  p.onPrimary = c.onPrimary.argb;
  p.primaryContainer = c.primaryContainer.argb;
  p.onPrimaryContainer = c.onPrimaryContainer.argb;
  p.error = c.error.argb;
  p.onError = c.onError.argb;
  p.onSurface = c.onSurface.argb;
  p.onSurfaceVariant = c.onSurfaceVariant.argb;
  p.surfaceContainerHigh = c.surfaceContainerHigh.argb;
  p.surfaceContainerHighest = c.surfaceContainerHighest.argb;
  p.outline = c.outline.argb;
  return p;
}

}  // namespace zevo::ui
