#pragma once
// The back control of the pages pushed on the root navigator (a shared
// playlist opened from a link, a local playlist, a profile…): the leading
// arrow of their app bar and the one back action it runs, so a user who does
// not know Escape can always leave. Main thread only.

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// The back action of the pushed page `ctx` lies in: the route in front
// takes it first (selected tracks are let go), else the page leaves;
// nothing on the navigator's first page. Every back control of a pushed
// page goes through here.
void leavePushedPage(kit::BuildContext& ctx);

// The app bar's leading arrow: 40 × 40, arrow_back at 22 in the on-surface
// colour, the tooltip "Назад" and the hand cursor, keyed "pushed_page_back";
// a tap runs leavePushedPage.
kit::ViewPtr pushedPageBackButton();

}  // namespace zevo::ui
