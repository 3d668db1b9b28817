/*
 * Strokes a rounded window frame with a divider and, where there is room, two short lines in the
 * side panel. An open panel also gets a faint fill, drawn first so that the strokes lie over it.
 * Most insets are fixed pixels, whereas the frame height and divider follow the box, so a
 * different size changes the proportions.
 */
#include "ui/common/artwork/panel_glyph.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {
namespace {

void roundedRect(cairo_t* cr, double l, double t, double r, double b, double radius) {
  // Starts afresh so no line runs in from an earlier point; cairo then joins the four corner arcs
  // with the straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r - radius, t + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, r - radius, b - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, l + radius, b - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, l + radius, t + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void source(cairo_t* cr, kit::Color c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha); }

}  // namespace

void PanelGlyphPainter::paint(cairo_t* cr, kit::Size size) const {
  const double W = size.width, H = size.height;
  if (!(W > 0) || !(H > 0)) return;
  // At height 18, f is round(14.04) = 14, top 2.75 and bottom 15.25; the 0.75 inset is half the
  // 1.5 stroke, so its outer edges fall on 2 and 16.
  const double f = std::round(H * 0.78);
  const double top = (H - f) / 2 + 0.75, bottom = top + f - 1.5, l = 0.75, r = W - 0.75;
  // At width 18 the divider sits at 6.69 for a left panel and 11.31 for a right one.
  const double d = left_ ? 0.75 + (W - 1.5) * 0.36 : 0.75 + (W - 1.5) * 0.64;
  cairo_save(cr);
  cairo_new_path(cr);
  if (open_) {
    // The inner save and restore confine the clip to the fill; left in force, it would cut away
    // the outer half of the frame stroke.
    cairo_save(cr);
    roundedRect(cr, l, top, r, bottom, 3.6);
    cairo_clip(cr);
    source(cr, color_, 0.16);
    if (left_) cairo_rectangle(cr, 0.75, top, d - 0.75, bottom - top);
    else cairo_rectangle(cr, d, top, r - d, bottom - top);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  source(cr, color_, 1);
  cairo_set_line_width(cr, 1.5);
  roundedRect(cr, l, top, r, bottom, 3.6);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.4);
  cairo_move_to(cr, d, top + 0.5);
  cairo_line_to(cr, d, bottom - 0.5);
  cairo_stroke(cr);
  const double x0 = left_ ? 3.35 : d + 2.2, x1 = left_ ? d - 2.2 : r - 2.6;
  // A narrow box has no room for the lines: a left panel at width 14 gives x0 = 3.35 and x1 =
  // 3.05, so they are skipped.
  if (x0 < x1) {
    const double c = (top + bottom) / 2;
    source(cr, color_, open_ ? 0.9 : 0.62);
    cairo_set_line_width(cr, 1.25);
    for (double y : {c - 2, c + 1.6}) {
      cairo_move_to(cr, x0, y);
      cairo_line_to(cr, x1, y);
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

bool PanelGlyphPainter::shouldRepaint(const kit::Painter& old) const {
  auto& o = static_cast<const PanelGlyphPainter&>(old);
  return o.left_ != left_ || o.open_ != open_ || !(o.color_ == color_);
}

kit::ViewPtr panelGlyph(PanelSide side, PanelState state, kit::Color color, double size) {
  return kit::customPaint(
      std::make_shared<PanelGlyphPainter>(side == PanelSide::left, state == PanelState::open, color), {size, size});
}

}  // namespace zevo::ui
