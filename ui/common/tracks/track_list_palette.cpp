/*
 * Derives the track list's row colours from the theme's colour scheme. Selected and playing tints
 * are blended over the row's own background, while the selection overlay keeps its transparency,
 * so it still shows what lies beneath.
 */
#include "ui/common/tracks/track_list_palette.h"

#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

TrackListPalette trackListPalette(const ThemeContext& ctx) {
  const ColorScheme& c = ctx.theme.colors;
  const Color row = surfaceLowColor(ctx);
  TrackListPalette p;
  p.accent = c.primary.argb;
  p.onSurface = c.onSurface.argb;
  p.onSurfaceVariant = c.onSurfaceVariant.argb;
  p.rowBackground = row.argb;
  p.selectedBackground = kit::over(c.primaryContainer.withOpacity(0.70), row).argb;
  p.playingBackground = kit::over(c.primary.withOpacity(0.12), row).argb;
  p.selectedOverlay = c.primary.withOpacity(0.62).argb;
  p.placeholder = surfaceHighColor(ctx).argb;
  return p;
}

}  // namespace zevo::ui
