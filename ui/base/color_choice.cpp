/*
 * Runs both swatch taps through one coroutine, which takes the ColorChoice by value so that its
 * callbacks live on while the picker is awaited.
 */
#include "ui/base/color_choice.h"

namespace zevo::ui {

namespace {

kit::Task<void> choose(ColorChoice c, bool eyedropper) {
  if (c.hapticTick) {
    // A throwing tick must not keep the picker from opening.
    try {
      c.hapticTick();
    } catch (...) {
    }
  }
  const auto& picker = eyedropper ? c.pickAccentColor : c.showCustomColorSheet;
  if (!picker) co_return;
  std::optional<Argb> chosen = co_await picker(c.current);
  if (chosen && c.onChosen) c.onChosen(*chosen);
}

}  // namespace

AccentChoiceMaker& accentChoiceMaker() {
  static AccentChoiceMaker make;
  return make;
}

kit::Task<void> chooseCustomColor(ColorChoice c) {
  return choose(std::move(c), false);
}
kit::Task<void> chooseColorByEyedropper(ColorChoice c) {
  return choose(std::move(c), true);
}

}  // namespace zevo::ui
