#pragma once
// Reports the size its child was laid out at, during layout, whenever it
// differs from the last one (also the first time). The call may schedule
// work, never change the tree.

#include <functional>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::ViewPtr sizeProbe(std::function<void(kit::Size)> changed, kit::ViewPtr child);

}  // namespace zevo::ui
