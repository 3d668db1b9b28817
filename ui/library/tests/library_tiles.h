#pragma once
// Where the library page's tiles stand in the program tests' window.

#include "ui/stats/year_recap.h"

namespace zevo::ui::test {

// While the year in review is open (31 December to 15 January) its banner
// stands between the header and the tiles: its 100 px and 14 above it.
inline int libraryTileY(int yWithoutBanner) {
  return yWithoutBanner + (isYearRecapOpen() ? 114 : 0);
}

}  // namespace zevo::ui::test
