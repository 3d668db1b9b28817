#include "ui/common/painters/painter_paint.h"

#include <cairo.h>

namespace zevo::ui {

void setSource(cairo_t* cr, kit::Color c) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Fills and clips keep Cairo's default antialias: on the window's X surface
// Cairo 1.16 leaks the clip's outline (3.5 KB) on every fill under a curved
// clip whose antialias differs from the fill's.
void fillPath(cairo_t* cr, const kit::Path& p, kit::Color c) {
  cairo_save(cr);
  cairo_new_path(cr);
  p.addTo(cr);
  setSource(cr, c);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_fill(cr);
  cairo_restore(cr);
}

void fillWithHole(cairo_t* cr, const kit::Path& shape, const kit::Path& hole, kit::Color c) {
  cairo_save(cr);
  cairo_new_path(cr);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
  hole.addTo(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  fillPath(cr, shape, c);
  cairo_restore(cr);
}

void strokePath(cairo_t* cr, const kit::Path& p, kit::Color c, double width, StrokeEnds ends) {
  cairo_save(cr);
  cairo_new_path(cr);
  p.addTo(cr);
  setSource(cr, c);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_width(cr, width);
  if (ends == StrokeEnds::round) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace zevo::ui
