#pragma once
// The swatch of a built-in theme preset as the preset picker shows it: its
// surface with the primary, secondary and tertiary colours and its title.

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/ui/view.h"

namespace zevo::ui {

struct PresetSwatch {
  std::string id, title;
  std::uint32_t surface = 0, surfaceHigh = 0, outline = 0;
  std::uint32_t primary = 0, secondary = 0, tertiary = 0, onSurface = 0;
  bool isDefault = false;
};

// The six presets in picker order (theme side; plain colour values).
std::vector<PresetSwatch> presetSwatches();

kit::ViewPtr presetSwatchView(const PresetSwatch& swatch, bool selected);

}  // namespace zevo::ui
