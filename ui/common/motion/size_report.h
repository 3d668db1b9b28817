#pragma once
// Calls `changed` after a layout that gave its child another size than the
// last one (not on the first layout). The call comes during layout: it may
// schedule work, never change the tree.

#include <functional>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::ViewPtr sizeReport(std::function<void()> changed, kit::ViewPtr child);

}  // namespace zevo::ui
