#pragma once
// The draggable sheet of the social screens (comments, people, the room):
// it rises from the bottom at a fraction of the window's height, its grab
// bar and header drag it between a smallest and a largest fraction, and a
// drag down to the smallest closes it. On windows from 600 px wide it is
// at most `maxWidth` wide. Main thread only.

#include <functional>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct SheetFractions {
  double initial = 0.75, min = 0.25, max = 0.95;
  double lowWindowInitial = 0.88;  // windows lower than 520 px
  double maxWidth = 560;
};

// The fraction a sheet opens at in a window `height` high.
double sheetInitialFraction(const SheetFractions& f, double height);

// `content` fills the sheet under its grab bar; `close` removes the sheet.
using SheetContent =
    std::function<kit::ViewPtr(kit::BuildContext&, const std::function<void()>& close)>;
// Shows the sheet over `ctx`'s navigator; `onClosed` runs once it is gone.
kit::RoutePtr showSocialSheet(kit::BuildContext& ctx, SheetFractions fractions,
                              SheetContent content, std::function<void()> onClosed = {});

}  // namespace zevo::ui
