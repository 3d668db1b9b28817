#include "ui/common/artwork/piece_glyphs.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "toolkit/ui/grid_glyph.h"

namespace zevo::ui {
namespace {

void note(cairo_t* cr, double x, double y, double s) {
  // A quaver pair: two stems joined by a beam, two heads.
  cairo_move_to(cr, x + 10 * s, y + 17 * s);
  cairo_line_to(cr, x + 10 * s, y + 5 * s);
  cairo_line_to(cr, x + 18 * s, y + 3.5 * s);
  cairo_line_to(cr, x + 18 * s, y + 15 * s);
  cairo_stroke(cr);
  cairo_arc(cr, x + 7.5 * s, y + 17 * s, 2.6 * s, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, x + 15.5 * s, y + 15 * s, 2.6 * s, 0, 2 * M_PI);
  cairo_fill(cr);
}

void drawPieceGlyph(cairo_t* cr, int glyph) {
  switch (PieceGlyph(glyph)) {
    case PieceGlyph::note:
      note(cr, 0, 0, 1);
      break;
    case PieceGlyph::queueMusic:
      for (double y : {6.0, 10.5, 15.0}) {
        cairo_move_to(cr, 3, y);
        cairo_line_to(cr, y == 15.0 ? 10 : 13, y);
      }
      cairo_stroke(cr);
      cairo_move_to(cr, 17, 17);
      cairo_line_to(cr, 17, 5);
      cairo_line_to(cr, 21, 5);
      cairo_stroke(cr);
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
      cairo_set_line_width(cr, 2.6);
      cairo_move_to(cr, 5, 12.5);
      cairo_line_to(cr, 10, 17.5);
      cairo_line_to(cr, 19, 7);
      cairo_stroke(cr);
      break;
    case PieceGlyph::checkCircle:
      cairo_arc(cr, 12, 12, 9.5, 0, 2 * M_PI);
      cairo_fill(cr);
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
