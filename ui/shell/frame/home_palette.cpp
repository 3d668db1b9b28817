/*
 * Turns a theme context into the flat set of toolkit colours that the home screen paints with.
 * Some roles are copied straight from the scheme, while the surfaces, glass and card are computed
 * from the whole context.
 */
#include "ui/shell/frame/home_palette.h"

#include "ui/common/theme_colors/theme_colors.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

kit::Color k(Color c) {
  return kit::Color::fromARGB(c.argb);
}

}  // namespace

// An empty appBackground follows the context, while a given value overrides it. Without an active
// background the card is the plain mid surface.
kit::Color homeCardColor(const ThemeContext& ctx, std::optional<bool> appBackground) {
  const bool active = appBackground.value_or(ctx.backgroundActive);
  if (!active) return k(surfaceMidColor(ctx));
  const bool vivid = ctx.vivid;
  // Made opaque first, so the final opacity is the one set below: 0.46 when vivid, else 0.58.
  const Color base = ctx.theme.colors.surfaceVariant.opaque();
  const Color mixed = kit::mix(base, kRaisedPanelMixTarget, vivid ? 0.10 : 0.18);
  return k(mixed.withOpacity(vivid ? 0.46 : 0.58));
}

HomePalette homePalette(const ThemeContext& ctx) {
  const ColorScheme& c = ctx.theme.colors;
  HomePalette p;
  p.primary = k(c.primary);
  p.onPrimary = k(c.onPrimary);
  p.primaryContainer = k(c.primaryContainer);
  p.onPrimaryContainer = k(c.onPrimaryContainer);
  p.tertiary = k(c.tertiary);
  p.secondaryContainer = k(c.secondaryContainer);
  p.onSurface = k(c.onSurface);
  p.onSurfaceVariant = k(c.onSurfaceVariant);
  p.outlineVariant = k(c.outlineVariant);
  p.error = k(c.error);
  p.surfaceVariant = k(c.surfaceVariant);
  p.surfaceHighest = k(c.surfaceContainerHighest);
  p.surfaceContainer = k(surfaceContainerColor(ctx));
  p.surfaceHigh = k(surfaceHighColor(ctx));
  p.surfaceLow = k(surfaceLowColor(ctx));
  p.glass = k(glassSurfaceColor(ctx));
  // Passes no override, so the card agrees with the backgroundActive flag stored next.
  p.card = homeCardColor(ctx);
  p.backgroundActive = ctx.backgroundActive;
  return p;
}

HomePalette homePaletteOf(kit::BuildContext& ctx) {
  return homePalette(themeContextOf(ctx));
}

}  // namespace zevo::ui
