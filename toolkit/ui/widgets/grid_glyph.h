#pragma once
// Line glyphs drawn on a 24-unit grid: the grid is scaled to the shorter
// side and centred, in one colour, with 2-unit strokes and round caps and
// joins. The caller's draw function paints one glyph of its own set by id.

#include <cairo.h>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::kit {

using GridGlyphDraw = void (*)(cairo_t* cr, int glyph);

// A `size` square showing draw(cr, glyph) in `color`.
ViewPtr gridGlyph(GridGlyphDraw draw, int glyph, double size, Color color);

// Glyphs more than one set draws, on the grid the painter set up.
void drawGridCheck(cairo_t* cr);  // a tick, 2.6 units wide
void drawGridNote(cairo_t* cr);   // a quaver pair: two stems, a beam, two heads

}  // namespace zevo::kit
