#pragma once
// Layout pieces several pages share: the home page's grid of quick tiles
// and the header row above track tables.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/artwork/cover_pieces.h"

namespace zevo::ui {

// Rows of `columns` cells (at least 1), 10 px between rows and cells; the
// cells of a row share its width and are centred vertically; a cell past
// the last item holds a 58 px high empty space so the last row keeps the
// columns of the rows above. `tile` builds the quick tile of item i.
kit::ViewPtr homeTileGrid(int columns, int itemCount, const std::function<kit::ViewPtr(int)>& tile);

// The home page's columns and item limit for its layout width: 3 and 6 from
// 760 px, else 2 and 4.
struct HomeTileLayout {
  int columns, maxItems;
  bool operator==(const HomeTileLayout&) const = default;
};
HomeTileLayout homeTileLayout(double width);

// "#", "НАЗВАНИЕ" (translated, in capitals) and a clock over the durations.
kit::ViewPtr trackTableHeader(const PiecePalette& palette);

}  // namespace zevo::ui
