#pragma once
// Lays out one of two children by the width it is given: `wide` when the
// maximum width is at least `breakpoint`, else `narrow`. Only the chosen
// child is laid out, painted and hit; both keep their elements.

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::ViewPtr widthSwitch(double breakpoint, kit::ViewPtr wide, kit::ViewPtr narrow);

}  // namespace zevo::ui
