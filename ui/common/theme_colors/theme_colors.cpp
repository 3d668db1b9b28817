/*
 * Derives surface, panel and dialog colours from a theme context without changing it. Opaque
 * surfaces go through one tint helper that separates presets from accent themes, while panel
 * functions first settle whether glass applies and fall back to those surfaces if not. The dialog
 * theme combines these results in a copy of the context's theme.
 */
#include "ui/common/theme_colors/theme_colors.h"

#include <cmath>

namespace zevo::ui {
namespace {

// `role` is made opaque on both paths, so a translucent theme role never lets the background
// through.
Color tint(const ThemeContext& ctx, Color role, double primaryShare) {
  if (activeThemePreset(ctx)) return role.opaque();
  return kit::over(ctx.theme.colors.primary.withOpacity(primaryShare), role.opaque());
}

bool glassOf(const ThemeContext& ctx, std::optional<bool> glass) {
  // An explicit `false` is a value too and switches glass off even while a background is active.
  return glass.value_or(ctx.backgroundActive);
}

}  // namespace

const ThemePreset* activeThemePreset(const ThemeContext& ctx) {
  return findThemePreset(ctx.presetId);
}

Color surfaceLowestColor(const ThemeContext& ctx) {
  return tint(ctx, ctx.theme.colors.surfaceContainerLowest, 0.03);
}
Color surfaceLowColor(const ThemeContext& ctx) {
  return tint(ctx, ctx.theme.colors.surfaceContainerLow, 0.05);
}
Color surfaceContainerColor(const ThemeContext& ctx) {
  return tint(ctx, ctx.theme.colors.surfaceContainer, 0.07);
}
Color surfaceMidColor(const ThemeContext& ctx) {
  return tint(ctx, ctx.theme.colors.surfaceContainerHigh, 0.09);
}
Color surfaceHighColor(const ThemeContext& ctx) {
  return tint(ctx, ctx.theme.colors.surfaceContainerHighest, 0.12);
}

Color surfaceColor(const ThemeContext& ctx, std::optional<bool> glass) {
  if (!glassOf(ctx, glass)) return surfaceLowColor(ctx);
  double t = ctx.vivid ? 0.12 : 0.26, a = ctx.vivid ? 0.38 : 0.66;
  // The mix is done on opaque colours and the opacity set last, so `a` alone decides how much
  // shows through.
  return kit::mix(ctx.theme.colors.surfaceContainerLow.opaque(), kPanelMixTarget, t).withOpacity(a);
}

Color glassSurfaceColor(const ThemeContext& ctx, std::optional<bool> glass) {
  if (!glassOf(ctx, glass)) return surfaceContainerColor(ctx);
  double t = ctx.vivid ? 0.10 : 0.20, a = ctx.vivid ? 0.34 : 0.48;
  return kit::mix(ctx.theme.colors.surfaceContainerHigh.opaque(), kRaisedPanelMixTarget, t)
      .withOpacity(a);
}

PanelBorder panelBorder(const ThemeContext& ctx, std::optional<bool> glass) {
  if (glassOf(ctx, glass)) return {kWhite.withOpacity(ctx.vivid ? 0.12 : 0.10), 1};
  return {ctx.theme.colors.outlineVariant.withOpacity(0.24), 1};
}

PanelDecoration panelDecoration(const ThemeContext& ctx, std::optional<bool> glass,
                                std::optional<Color> color, double radius) {
  bool g = glassOf(ctx, glass);
  if (!std::isfinite(radius) || radius < 0) radius = kPanelRadius;
  // Passing the resolved `g` to both calls keeps fill and border in agreement. A given `color`
  // replaces the fill only.
  return {color.value_or(surfaceColor(ctx, g)), panelBorder(ctx, g), radius};
}

Color appBaseColor(const ThemeContext& ctx) {
  return ctx.appBaseColor.value_or(ctx.theme.colors.primary).opaque();
}

Color dialogSurfaceColor(const ThemeContext& ctx) {
  // Vivid is tested first and gives 17 % even if `backgroundActive` is false.
  double a = ctx.vivid ? 0.17 : ctx.backgroundActive ? 0.13 : 0.08;
  return kit::over(appBaseColor(ctx).withOpacity(a), ctx.theme.colors.surfaceContainerLow.opaque());
}

AppTheme dialogTheme(const ThemeContext& ctx) {
  // Work happens on a copy while the helpers read `ctx`, so each tint starts from the original
  // role. Using the result as a context's theme would tint an accent theme again.
  AppTheme t = ctx.theme;
  auto& c = t.colors;
  c.surface = dialogSurfaceColor(ctx);
  c.surfaceContainerLowest = surfaceLowestColor(ctx);
  c.surfaceContainerLow = surfaceLowColor(ctx);
  c.surfaceContainer = surfaceContainerColor(ctx);
  c.surfaceContainerHigh = surfaceMidColor(ctx);
  c.surfaceContainerHighest = surfaceHighColor(ctx);
  c.primaryContainer = c.primaryContainer.opaque();
  c.secondaryContainer = c.secondaryContainer.opaque();
  c.tertiaryContainer = c.tertiaryContainer.opaque();
  c.errorContainer = c.errorContainer.opaque();
  c.outlineVariant = c.outlineVariant.opaque();
  t.card = cardStyleWithColor(ctx.theme.card, surfaceContainerColor(ctx));
  // Reads the surface assigned above, so it has to come after that step.
  t.dialog.backgroundColor = c.surface;
  t.dialog.surfaceTint = Color(0x00000000u);
  return t;
}

CardStyle cardStyleWithColor(const CardStyle& style, Color color, std::optional<RoundedShape> shape) {
  // Starts from defaults, so fields not copied below, such as shadow colour and surface tint, are
  // dropped.
  CardStyle s;
  s.color = color;
  s.elevation = 0;
  s.shape = shape ? shape : style.shape;
  s.clip = style.clip;
  s.margin = style.margin;
  return s;
}

Color contrastTextColor(Color background) {
  // The comparison is strict: a luminance of exactly 0.42 gets white text.
  return kit::relativeLuminance(background) > 0.42 ? kDarkText : kWhite;
}

bool animationsDisabled(const ThemeContext& ctx) { return ctx.disableAnimations; }

}  // namespace zevo::ui
