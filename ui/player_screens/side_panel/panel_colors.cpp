/*
 * Copies the app theme's colour roles into a PanelColors value in the toolkit's colour type, so
 * views read plain fields afterwards. The value is a snapshot taken during a build and does not
 * follow later theme changes by itself.
 */
#include "ui/player_screens/side_panel/panel_colors.h"

#include "ui/base/theme/theme_preset.h"
#include "ui/common/theme_colors/theme_colors.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

kit::Color kitColor(Color c) {
  return kit::Color::fromARGB(c.argb);
}

}  // namespace

PanelColors panelColorsOf(kit::BuildContext& ctx) {
  const ThemeContext& t = themeContextOf(ctx);
  const ColorScheme& c = t.theme.colors;
  PanelColors p;
  p.primary = kitColor(c.primary);
  p.onPrimary = kitColor(c.onPrimary);
  p.primaryContainer = kitColor(c.primaryContainer);
  p.onPrimaryContainer = kitColor(c.onPrimaryContainer);
  p.secondaryContainer = kitColor(c.secondaryContainer);
  p.onSecondaryContainer = kitColor(c.onSecondaryContainer);
  p.tertiary = kitColor(c.tertiary);
  p.surface = kitColor(c.surface);
  p.onSurface = kitColor(c.onSurface);
  p.onSurfaceVariant = kitColor(c.onSurfaceVariant);
  p.outline = kitColor(c.outline);
  p.outlineVariant = kitColor(c.outlineVariant);
  p.surfaceContainerHigh = kitColor(c.surfaceContainerHigh);
  p.surfaceContainerHighest = kitColor(c.surfaceContainerHighest);
  // Unlike the roles around it, this one is computed from the whole theme context, not read from
  // the colour scheme.
  p.glass = kitColor(glassSurfaceColor(t));
  p.error = kitColor(c.error);
  p.onError = kitColor(c.onError);
  // The two flags also come from the context, outside the scheme.
  p.backgroundActive = t.backgroundActive;
  p.monochrome = isMonochromePreset(t.presetId);
  return p;
}

}  // namespace zevo::ui
