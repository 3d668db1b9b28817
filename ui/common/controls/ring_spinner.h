#pragma once
// The app's small busy mark: a quarter-open ring that turns once every
// 900 ms while shown, and rests still while animations are off. Main
// thread only.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// A `size` square with a 2 px ring in `color`.
kit::ViewPtr ringSpinner(kit::Color color, double size = 16);

}  // namespace zevo::ui
