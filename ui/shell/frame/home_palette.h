#pragma once
// The colours of the home page's views, taken from the theme once per
// build, and the translucent card colour of the home tiles.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct ThemeContext;

struct HomePalette {
  kit::Color primary, onPrimary, primaryContainer, onPrimaryContainer, tertiary;
  kit::Color secondaryContainer, onSurface, onSurfaceVariant, outlineVariant, error;
  kit::Color surfaceVariant, surfaceHighest, surfaceContainer, surfaceHigh, surfaceLow;
  kit::Color glass, card;  // glassSurfaceColor, homeCardColor
  bool backgroundActive = false;
  bool operator==(const HomePalette&) const = default;
};
HomePalette homePalette(const ThemeContext& ctx);
HomePalette homePaletteOf(kit::BuildContext& ctx);

// Without an app background: surfaceMidColor. With it: the surface-variant
// colour made opaque, mixed towards #1F1F22 by 10 % (vivid) or 18 %, at
// 0.46 (vivid) or 0.58 opacity.
kit::Color homeCardColor(const ThemeContext& ctx, std::optional<bool> appBackground = std::nullopt);

}  // namespace zevo::ui
