#pragma once
// Reports the width its parent offers (the constraints' maximum) after each
// layout that changed it; the call comes during layout, so it may only
// schedule work. Main thread only.

#include <functional>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::ViewPtr widthReport(std::function<void(double)> changed, kit::ViewPtr child);

}  // namespace zevo::ui
