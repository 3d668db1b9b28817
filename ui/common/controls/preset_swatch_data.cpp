/*
 * Converts the theme's presets into PresetSwatch values, in the order themePresets yields them, so
 * the picker works without theme types. Each call builds a new vector, and callers own the result.
 */
#include "ui/base/theme/theme_preset.h"
#include "ui/common/controls/preset_swatch.h"

namespace zevo::ui {

std::vector<PresetSwatch> presetSwatches() {
  std::vector<PresetSwatch> out;
  for (const ThemePreset& p : themePresets()) {
    PresetSwatch s;
    // The texts are copied into strings of the swatch's own, and the colours below are reduced to
    // their plain argb numbers.
    s.id = std::string(p.id);
    s.title = std::string(p.title);
    s.name = std::string(p.name);
    s.badge = std::string(p.badge);
    s.surface = p.surface.argb;
    s.surfaceContainerLow = p.surfaceContainerLow.argb;
    s.surfaceContainer = p.surfaceContainer.argb;
    s.surfaceContainerHigh = p.surfaceContainerHigh.argb;
    s.outlineVariant = p.outlineVariant.argb;
    s.onSurface = p.onSurface.argb;
    s.onSurfaceVariant = p.onSurfaceVariant.argb;
    s.primary = p.primary.argb;
    s.onPrimary = p.onPrimary.argb;
    s.tertiary = p.tertiary.argb;
    s.isDefault = p.isDefault;
    s.monochrome = p.monochrome;
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace zevo::ui
