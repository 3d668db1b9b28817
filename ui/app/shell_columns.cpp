/*
 * Fits the navigation and side columns into the window's width around a reserve for the centre.
 * Stored widths are first brought into their fixed ranges, then shrunk to the room there is.
 * Minimums win over fitting, so in a very narrow window the columns can still exceed that room.
 */
#include "ui/app/shell_columns.h"

#include <algorithm>

#include "ui/app/desktop_nav_state.h"

namespace zevo::ui {
namespace {

// Like std::clamp, but a range with hi < lo yields lo instead of undefined
// behaviour.
double clampTo(double v, double lo, double hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

ShellColumns computeShellColumns(bool compact, bool navVisible, bool sideVisible, double navWidth,
                                 double sideWidth, double width) {
  const double usable = std::max(width - 16, 0.0);
  const double free = std::max(usable - kCentreReserve - (navVisible ? kResizerStrip : 0) -
                                   (sideVisible ? kResizerStrip : 0),
                               0.0);
  ShellColumns c;
  c.nav = compact ? kCompactNavWidth : clampTo(navWidth, kNavWidthMin, kNavWidthMax);
  c.side = clampTo(sideWidth, kSideWidthMin, kSideWidthMax);
  c.navMax = kNavWidthMax;
  c.sideMax = kSideWidthMax;
  if (!navVisible && !sideVisible) return c;
  if (!navVisible) {
    // With less room than the minimum, clampTo yields the minimum, so limit and width are both
    // kSideWidthMin.
    c.sideMax = clampTo(free, kSideWidthMin, kSideWidthMax);
    c.side = clampTo(c.side, kSideWidthMin, c.sideMax);
    return c;
  }
  if (!sideVisible) {
    c.navMax = compact ? kCompactNavWidth : clampTo(free, kNavWidthMin, kNavWidthMax);
    if (!compact) c.nav = clampTo(c.nav, kNavWidthMin, c.navMax);
    return c;
  }
  // The side column gives way first. With an overflow of 100 and a side column 60 above its
  // minimum, it gives 60 and the navigation up to 40.
  double overflow = c.nav + c.side - free;
  if (overflow > 0) {
    const double give = std::min(overflow, std::max(c.side - kSideWidthMin, 0.0));
    c.side -= give;
    overflow -= give;
  }
  if (overflow > 0 && !compact) c.nav -= std::min(overflow, std::max(c.nav - kNavWidthMin, 0.0));
  // Computed after the shrinking, as each limit is the room the other column's final width leaves.
  c.navMax = compact ? kCompactNavWidth : clampTo(free - c.side, kNavWidthMin, kNavWidthMax);
  c.sideMax = clampTo(free - c.nav, kSideWidthMin, kSideWidthMax);
  return c;
}

}  // namespace zevo::ui
