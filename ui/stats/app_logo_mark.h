#pragma once
// AppLogoMark: the app's mark (the "Z" stroke in a ring, with its dot) at a
// requested size in one tint colour, for the year review and its banner.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::ViewPtr appLogoMark(double size, kit::Color tint);

}  // namespace zevo::ui
