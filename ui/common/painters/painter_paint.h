#pragma once
// Cairo steps the painters share. Each leaves the context's state as it
// found it, except the current path, which it consumes.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/painting/path.h"

typedef struct _cairo cairo_t;

namespace zevo::ui {

void setSource(cairo_t* cr, kit::Color c);
// An anti-aliased fill of `p` in `c` with the context's operator.
void fillPath(cairo_t* cr, const kit::Path& p, kit::Color c);
// Fills `shape` minus `hole` (Cairo has no path booleans: the hole is cut
// out of the clip).
void fillWithHole(cairo_t* cr, const kit::Path& shape, const kit::Path& hole, kit::Color c);
// An anti-aliased stroke of `p` in `c`, `width` wide, with round caps and
// joins when `round` is set.
enum class StrokeEnds { butt, round };
void strokePath(cairo_t* cr, const kit::Path& p, kit::Color c, double width,
                StrokeEnds ends = StrokeEnds::butt);

}  // namespace zevo::ui
