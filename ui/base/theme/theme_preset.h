#pragma once
// The six built-in dark themes. Each is a full set of scheme colours and an
// accent; while one is active the app theme is built from its colours.

#include <span>
#include <string_view>

#include "toolkit/theme/color.h"

namespace zevo::ui {

using Color = kit::ArgbColor;  // 8-bit ARGB theme colour

struct ThemePreset {
  std::string_view id;
  std::string_view title;  // shown untranslated
  std::string_view name;   // Russian, shown through translate
  std::string_view badge;  // Russian, shown through translate
  std::string_view accent; // "#" and six upper-case hex digits; equals primary
  Color surface, surfaceContainerLowest, surfaceContainerLow, surfaceContainer,
      surfaceContainerHigh, surfaceContainerHighest;
  Color onSurface, onSurfaceVariant, outline, outlineVariant;
  Color primary, onPrimary, primaryContainer, onPrimaryContainer;
  Color secondary, onSecondary, secondaryContainer;
  Color tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  bool isDefault = false;
  bool monochrome = false;
};

// In picker order, which is also the lookup order.
std::span<const ThemePreset> themePresets();
// The preset with exactly this id; none for "", "custom" and unknown ids.
const ThemePreset* findThemePreset(std::string_view id);
// The monochrome flag of the preset with this id; false when none is active.
bool isMonochromePreset(std::string_view presetId);

}  // namespace zevo::ui
