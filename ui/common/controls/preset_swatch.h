#pragma once
// The tile of a built-in theme preset as the preset picker shows it, drawn
// in the preset's own colours so that it previews the preset, and the
// picker's layout rules.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {

struct PresetSwatch {
  std::string id, title, name, badge;  // name and badge are Russian, shown through translate
  std::uint32_t surface = 0, surfaceContainerLow = 0, surfaceContainer = 0, surfaceContainerHigh = 0;
  std::uint32_t outlineVariant = 0, onSurface = 0, onSurfaceVariant = 0;
  std::uint32_t primary = 0, onPrimary = 0, tertiary = 0;
  bool isDefault = false, monochrome = false;
};

// The six presets in picker order (theme side; plain colour values).
std::vector<PresetSwatch> presetSwatches();

// The row of 11 px colour dots of a tile: container low and high (bordered
// with the outline variant), primary, and for a monochrome preset tertiary.
kit::ViewPtr presetSwatch(const PresetSwatch& preset);

// Keyed "theme_preset_" + id; reacts to taps over its whole area.
kit::ViewPtr themePresetTile(const PresetSwatch& preset, bool selected, std::function<void()> onTap);

// 3 columns from 620 px of width, else 2; tiles (W − (c − 1) × 10) / c wide
// within 118..280.
int presetPickerColumns(double width);
double presetTileWidth(double width);

// The six tiles flowing in picker order with 10 px gaps; the tile whose id
// is `selectedId` is selected (none for "custom" or an unknown id).
kit::ViewPtr themePresetTiles(double width, const std::string& selectedId,
                              std::function<void(const PresetSwatch&)> onTap);

}  // namespace zevo::ui
