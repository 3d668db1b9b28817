/*
 * Draws the control glyphs with cairo and wraps them as views. controlIcon passes drawControlIcon,
 * the icon as an int, the size and the colour to kit::gridGlyph, and drawControlIcon turns the int
 * back into the enum to pick a shape. The shapes use fixed coordinates between 3 and 21.5 on both
 * axes whatever size is asked for, so scaling has to happen before the draw function runs.
 */
#include "ui/common/controls/control_icons.h"

#include <cairo.h>

#include <cmath>
#include <utility>

#include "toolkit/ui/widgets/grid_glyph.h"

namespace zevo::ui {
namespace {

// Sets no colour, line width or cap, so it relies on the state already in `cr`. The switch has no
// default: an int outside the enum draws nothing, and a new enumerator needs its own case here.
void drawControlIcon(cairo_t* cr, int glyph) {
  switch (ControlIcon(glyph)) {
    case ControlIcon::play:
      cairo_move_to(cr, 8, 5);
      cairo_line_to(cr, 19, 12);
      cairo_line_to(cr, 8, 19);
      cairo_close_path(cr);
      // The fill keeps the path so that the stroke can trace the same triangle and grow it by half
      // a line width. A plain cairo_fill would clear the path and leave the stroke nothing to
      // draw.
      cairo_fill_preserve(cr);
      cairo_stroke(cr);
      break;
    case ControlIcon::pause:
      cairo_rectangle(cr, 6, 5, 4, 14);
      cairo_rectangle(cr, 14, 5, 4, 14);
      cairo_fill(cr);
      break;
    case ControlIcon::shuffle:
      cairo_move_to(cr, 4, 7);
      cairo_curve_to(cr, 12, 7, 12, 17, 20, 17);
      cairo_move_to(cr, 4, 17);
      cairo_curve_to(cr, 12, 17, 12, 7, 20, 7);
      cairo_move_to(cr, 17, 4);
      cairo_line_to(cr, 20, 7);
      cairo_line_to(cr, 17, 10);
      cairo_move_to(cr, 17, 14);
      cairo_line_to(cr, 20, 17);
      cairo_line_to(cr, 17, 20);
      cairo_stroke(cr);
      break;
    case ControlIcon::back:
      cairo_move_to(cr, 19, 12);
      cairo_line_to(cr, 5, 12);
      cairo_move_to(cr, 11, 6);
      cairo_line_to(cr, 5, 12);
      cairo_line_to(cr, 11, 18);
      cairo_stroke(cr);
      break;
    case ControlIcon::group:
    case ControlIcon::people:
      // Stroking after each arc empties the path. Otherwise cairo_arc would add a straight line
      // from the end of the previous arc to the start of the next.
      cairo_arc(cr, 9, 8, 3.2, 0, 2 * M_PI);
      cairo_stroke(cr);
      cairo_arc(cr, 9, 20, 6, M_PI, 2 * M_PI);
      cairo_stroke(cr);
      cairo_arc(cr, 16.5, 9, 2.6, 0, 2 * M_PI);
      cairo_stroke(cr);
      // Starting at 225 degrees leaves out the left end of the second shoulder: it begins near
      // (13.8, 16.3), not at (12.5, 19.5), which would lie inside the first figure's arc.
      cairo_arc(cr, 17, 19.5, 4.5, M_PI * 1.25, 2 * M_PI);
      cairo_stroke(cr);
      break;
    case ControlIcon::musicNote:
      kit::drawGridNote(cr);
      break;
    case ControlIcon::image:
      cairo_rectangle(cr, 4, 5, 16, 14);
      cairo_stroke(cr);
      cairo_move_to(cr, 5, 17);
      cairo_line_to(cr, 10, 12);
      cairo_line_to(cr, 14, 16);
      cairo_line_to(cr, 16, 14);
      cairo_line_to(cr, 19, 17);
      cairo_stroke(cr);
      break;
    case ControlIcon::close:
      cairo_move_to(cr, 6, 6);
      cairo_line_to(cr, 18, 18);
      cairo_move_to(cr, 18, 6);
      cairo_line_to(cr, 6, 18);
      cairo_stroke(cr);
      break;
    case ControlIcon::check:
      kit::drawGridCheck(cr);
      break;
    case ControlIcon::eyedropper:
      cairo_move_to(cr, 13, 7);
      cairo_line_to(cr, 17, 11);
      cairo_move_to(cr, 15, 9);
      cairo_line_to(cr, 6, 18);
      cairo_line_to(cr, 5, 19);
      cairo_stroke(cr);
      cairo_arc(cr, 17.5, 6.5, 2.8, 0, 2 * M_PI);
      cairo_fill(cr);
      break;
    case ControlIcon::palette:
      cairo_move_to(cr, 12, 4);
      cairo_curve_to(cr, 6.5, 4, 4, 8, 4, 12);
      cairo_curve_to(cr, 4, 16.5, 7.5, 20, 12, 20);
      cairo_curve_to(cr, 13.5, 20, 13.5, 18.5, 13, 17.5);
      cairo_curve_to(cr, 12.5, 16, 13.5, 15, 15, 15);
      cairo_line_to(cr, 16.5, 15);
      cairo_curve_to(cr, 18.5, 15, 20, 13.5, 20, 11.5);
      cairo_curve_to(cr, 20, 7.5, 16.5, 4, 12, 4);
      cairo_stroke(cr);
      for (auto [x, y] : {std::pair{8.0, 11.0}, {10.5, 7.5}, {14.5, 7.5}, {16.5, 10.5}}) {
        // Drops the current point, so that no line joins this dot to the one before and the fill
        // covers just the circles.
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 1.3, 0, 2 * M_PI);
      }
      cairo_fill(cr);
      break;
    case ControlIcon::devices:
      cairo_rectangle(cr, 3.5, 5, 13, 9.5);
      cairo_stroke(cr);
      cairo_move_to(cr, 7, 18);
      cairo_line_to(cr, 13, 18);
      cairo_stroke(cr);
      cairo_rectangle(cr, 17, 9, 4, 10);
      cairo_stroke(cr);
      break;
    case ControlIcon::tune:
      for (double y : {7.0, 12.0, 17.0}) {
        cairo_move_to(cr, 4, y);
        cairo_line_to(cr, 20, y);
      }
      cairo_stroke(cr);
      // The y of each knob repeats the y of a line above, so moving a line means moving its knob
      // too.
      for (auto [x, y] : {std::pair{9.0, 7.0}, {15.0, 12.0}, {7.0, 17.0}}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 2.2, 0, 2 * M_PI);
      }
      cairo_fill(cr);
      break;
  }
}

}  // namespace

kit::ViewPtr controlIcon(ControlIcon icon, double size, kit::Color color) {
  return kit::gridGlyph(drawControlIcon, int(icon), size, color);
}

}  // namespace zevo::ui
