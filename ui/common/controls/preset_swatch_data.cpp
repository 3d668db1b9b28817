#include "ui/common/controls/preset_swatch.h"
#include "ui/common/theme/theme_preset.h"

namespace zevo::ui {

std::vector<PresetSwatch> presetSwatches() {
  std::vector<PresetSwatch> out;
  for (const ThemePreset& p : themePresets()) {
    PresetSwatch s;
    s.id = std::string(p.id);
    s.title = std::string(p.title);
    s.surface = p.surfaceContainerLow.opaque().argb;
    s.surfaceHigh = p.surfaceContainerHigh.opaque().argb;
    s.outline = p.outlineVariant.argb;
    s.primary = p.primary.argb;
    s.secondary = p.secondary.argb;
    s.tertiary = p.tertiary.argb;
    s.onSurface = p.onSurface.argb;
    s.isDefault = p.isDefault;
    out.push_back(std::move(s));
  }
  return out;
}

}  // namespace zevo::ui
