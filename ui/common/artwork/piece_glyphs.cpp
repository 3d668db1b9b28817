/*
 * Draws each glyph with cairo paths in 24-unit coordinates, or hands it to a toolkit helper. The
 * enum travels through kit::gridGlyph as an int and is cast back in the drawing function. That
 * function sets no line width, and no colour apart from one tick, so it relies on the context it
 * is given.
 */
#include "ui/common/artwork/piece_glyphs.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "toolkit/ui/widgets/grid_glyph.h"

namespace zevo::ui {
namespace {

void drawPieceGlyph(cairo_t* cr, int glyph) {
  switch (PieceGlyph(glyph)) {
    case PieceGlyph::note:
      kit::drawGridNote(cr);
      break;
    case PieceGlyph::queueMusic:
      for (double y : {6.0, 10.5, 15.0}) {
        // The lowest line stops at 10 instead of 13 to clear the note head, whose left edge is at
        // 14.5 − 2.7 = 11.8.
        cairo_move_to(cr, 3, y);
        cairo_line_to(cr, y == 15.0 ? 10 : 13, y);
      }
      cairo_stroke(cr);
      cairo_move_to(cr, 17, 17);
      cairo_line_to(cr, 17, 5);
      cairo_line_to(cr, 21, 5);
      cairo_stroke(cr);
      // The stroke above cleared the path, so the head starts as a new one; its right edge at 17.2
      // overlaps the stem at 17.
      cairo_arc(cr, 14.5, 17.5, 2.7, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case PieceGlyph::clock:
      cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
      cairo_stroke(cr);
      cairo_move_to(cr, 12, 7);
      cairo_line_to(cr, 12, 12);
      cairo_line_to(cr, 15.5, 14);
      cairo_stroke(cr);
      break;
    case PieceGlyph::check:
      kit::drawGridCheck(cr);
      break;
    case PieceGlyph::checkCircle:
      cairo_arc(cr, 12, 12, 9.5, 0, 2 * M_PI);
      cairo_fill(cr);
      // The tick is black at 85 % whatever the glyph colour, since drawn in that colour it would
      // vanish into the disc.
      cairo_set_source_rgba(cr, 0, 0, 0, 0.85);
      cairo_move_to(cr, 7.5, 12.5);
      cairo_line_to(cr, 10.5, 15.5);
      cairo_line_to(cr, 16.5, 9);
      cairo_stroke(cr);
      break;
    case PieceGlyph::emptyCircle:
      cairo_arc(cr, 12, 12, 9, 0, 2 * M_PI);
      cairo_stroke(cr);
      break;
    case PieceGlyph::dots:
      for (double y : {6.0, 12.0, 18.0}) {
        // Each dot gets its own sub-path, so no line links it to the previous one and a single
        // fill paints all three.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 12, y, 1.8, 0, 2 * M_PI);
      }
      cairo_fill(cr);
      break;
    case PieceGlyph::handle:
      for (double y : {8.0, 12.0, 16.0}) {
        cairo_move_to(cr, 5, y);
        cairo_line_to(cr, 19, y);
      }
      cairo_stroke(cr);
      break;
    case PieceGlyph::bars:
      // The bars share a baseline at y = 19: 10 + 9, 5 + 14 and 12 + 7.
      cairo_rectangle(cr, 5, 10, 3, 9);
      cairo_rectangle(cr, 10.5, 5, 3, 14);
      cairo_rectangle(cr, 16, 12, 3, 7);
      cairo_fill(cr);
      break;
  }
}

}  // namespace

kit::ViewPtr pieceGlyph(PieceGlyph glyph, double size, kit::Color color) {
  return kit::gridGlyph(drawPieceGlyph, int(glyph), size, color);
}

}  // namespace zevo::ui
