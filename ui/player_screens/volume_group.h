#pragma once
// The player bar's volume group: the mute button, an 84 px slider over
// 0..1 and the mouse wheel anywhere over the group (in steps of 0.05; the
// wheel event is not taken from the views below). Main thread only.

#include <functional>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/controls/control_palette.h"

namespace zevo::ui {

struct VolumeGroupModel {
  double volume = 1;
  bool muted = false;
  std::function<void()> onToggleMute;
  std::function<void(double)> onChanged;  // a slider or wheel change to v
};

inline constexpr double kVolumeSliderWidth = 84;

// The slider value under x of the slider (clamped to 0..1).
double volumeSliderValue(double x);

kit::ViewPtr volumeGroup(const ControlPalette& p, VolumeGroupModel model);

}  // namespace zevo::ui
