#pragma once
// The round play/pause button of the compact bar and the full-screen
// player: a circle in the primary colour that becomes a rounded square
// while playing, a spinner while the track loads and does not play yet,
// pressed down to 0.92. Large buttons (70 px and up) cast a glow of the
// primary colour. A tap pauses or plays through the controller. Main
// thread only.

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::ViewPtr playToggleButton(double size);

}  // namespace zevo::ui
