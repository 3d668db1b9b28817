#pragma once
// Layouts of the week page that arrange one set of children by the width
// they get, so neither arrangement builds its children a second time (a
// switch between two built layouts made every row, its cover and the
// rhythm chart twice).

#include <vector>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// From `breakpoint` on: `first` and `second` side by side, their widths in
// the ratio firstFlex : secondFlex with `gap` between them, centred on each
// other vertically. Narrower: `first` above `second`, `stackedGap` apart,
// both stretched to the width.
struct SideBySideOptions {
  double breakpoint = 0;
  double firstFlex = 1, secondFlex = 1;
  double gap = 0, stackedGap = 0;
};
kit::ViewPtr sideBySideOrStacked(SideBySideOptions options, kit::ViewPtr first,
                                 kit::ViewPtr second);

// Two top-aligned columns `gap` apart when `twoColumns` holds for the width
// and the number of rows, the left one holding the first ceil(n / 2) rows;
// otherwise one column. Rows are stretched to their column's width.
using TwoColumnsRule = bool (*)(double width, std::size_t rows);
kit::ViewPtr rowsInColumns(TwoColumnsRule twoColumns, double gap, std::vector<kit::ViewPtr> rows);

}  // namespace zevo::ui
