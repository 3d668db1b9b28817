#pragma once
// The tap actions of the "Свой цвет" and "Пипетка" swatches of the tile
// style dialog: a short haptic tick (not gated by the preference), a
// picker over the dialog, and the chosen colour handed on once. Closing the
// picker without a choice changes nothing. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

using Argb = std::uint32_t;

struct ColorChoice {
  Argb current = 0xFF000000u;  // the picker's initial colour
  std::function<void(Argb)> onChosen;
  std::function<void()> hapticTick;
  // Part of the account subsystem's pickers: none when closed without a choice.
  std::function<kit::Task<std::optional<Argb>>(Argb initial)> showCustomColorSheet;
  std::function<kit::Task<std::optional<Argb>>(Argb initial)> pickAccentColor;
};

kit::Task<void> chooseCustomColor(ColorChoice c);
kit::Task<void> chooseColorByEyedropper(ColorChoice c);

// The accent picker's choice over a context (its eyedropper and its custom
// colour sheet, both starting from `current`), as the swatches of the tile
// style dialog use it: the settings module installs the account
// subsystem's accentColorChoice here; empty until then.
using AccentChoiceMaker =
    std::function<ColorChoice(kit::BuildContext& ctx, Argb current, std::function<void(Argb)>)>;
AccentChoiceMaker& accentChoiceMaker();

}  // namespace zevo::ui
