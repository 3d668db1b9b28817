/*
 * Fits the sidebar and the side panel into what the window leaves beside the centre column. Stored
 * widths are clamped to their own limits first, then narrowed when both columns together need too
 * much: the side panel gives way before the sidebar. The compact sidebar has one fixed width and
 * never shrinks.
 */
#include "ui/shell/frame/shell_columns.h"

#include <algorithm>

#include "ui/base/desktop_nav_state.h"
#include "ui/base/theme/safe_clamp.h"

namespace zevo::ui {
ShellColumns computeShellColumns(bool compact, bool navVisible, bool sideVisible, double navWidth,
                                 double sideWidth, double width) {
  const double usable = std::max(width - 16, 0.0);
  // At width 1200 with both columns shown: 1184 usable, less 460 and two strips of 8, leaves 708.
  const double free = std::max(usable - kCentreReserve - (navVisible ? kResizerStrip : 0) -
                                   (sideVisible ? kResizerStrip : 0),
                               0.0);
  ShellColumns c;
  c.nav = compact ? kCompactNavWidth : safeClamp(navWidth, kNavWidthMin, kNavWidthMax);
  c.side = safeClamp(sideWidth, kSideWidthMin, kSideWidthMax);
  c.navMax = kNavWidthMax;
  c.sideMax = kSideWidthMax;
  if (!navVisible && !sideVisible) return c;
  if (!navVisible) {
    c.sideMax = safeClamp(free, kSideWidthMin, kSideWidthMax);
    c.side = safeClamp(c.side, kSideWidthMin, c.sideMax);
    return c;
  }
  if (!sideVisible) {
    c.navMax = compact ? kCompactNavWidth : safeClamp(free, kNavWidthMin, kNavWidthMax);
    if (!compact) c.nav = safeClamp(c.nav, kNavWidthMin, c.navMax);
    return c;
  }
  double overflow = c.nav + c.side - free;
  if (overflow > 0) {
    const double give = std::min(overflow, std::max(c.side - kSideWidthMin, 0.0));
    c.side -= give;
    overflow -= give;
  }
  if (overflow > 0 && !compact) c.nav -= std::min(overflow, std::max(c.nav - kNavWidthMin, 0.0));
  // Each maximum is what the other column leaves, so both must be taken after the narrowing above.
  c.navMax = compact ? kCompactNavWidth : safeClamp(free - c.side, kNavWidthMin, kNavWidthMax);
  c.sideMax = safeClamp(free - c.nav, kSideWidthMin, kSideWidthMax);
  return c;
}

}  // namespace zevo::ui
