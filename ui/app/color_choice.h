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

// The app's colour picker dialog over a context, titled `title` and starting
// from `initial`: the chosen opaque colour, none when it was cancelled. The
// settings module installs its dialog here; empty until then.
using ColorPickerOpener = std::function<kit::Future<std::optional<Argb>>(
    kit::BuildContext& ctx, std::string title, Argb initial)>;
ColorPickerOpener& colorPickerOpener();

}  // namespace zevo::ui
