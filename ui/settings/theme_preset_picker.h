#pragma once
// The settings page's theme preset picker: the shared preset tiles laid out
// for the width the picker is given (presetPickerColumns and
// presetTileWidth of ui/common/controls/preset_swatch.h). Main thread only.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/base/theme/theme_preset.h"

namespace zevo::ui {

// Every preset; the one whose id is `selectedId` is selected.
kit::ViewPtr themePresetPicker(const std::string& selectedId,
                               std::function<void(const ThemePreset&)> onPick);

}  // namespace zevo::ui
