/*
 * Draws the mark as vector strokes in the icon's own coordinates, scaled to the box it is given,
 * so one set of numbers serves any size.
 */
#include "ui/stats/app_logo_mark.h"

#include <cairo.h>

#include <cmath>

#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::ui {

namespace {

// The mark of the program's icon (a 256 unit square) without its tile.
class LogoPainter final : public kit::Painter {
 public:
  explicit LogoPainter(kit::Color tint) : tint_(tint) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    // The mark is fitted from the units 40 to 216, 176 in all; the ring with its line reaches from
    // 42 to 214. In an 88 px box s is 0.5 and the shift is -20, which puts unit 40 at 0 and unit
    // 216 at 88.
    const double s = std::min(size.width, size.height) / 176.0;
    cairo_save(cr);
    cairo_translate(cr, (size.width - 176 * s) / 2 - 40 * s, (size.height - 176 * s) / 2 - 40 * s);
    cairo_scale(cr, s, s);
    cairo_set_source_rgba(cr, tint_.r, tint_.g, tint_.b, tint_.a * 0.35);
    cairo_set_line_width(cr, 12);
    cairo_arc(cr, 128, 128, 80, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, tint_.r, tint_.g, tint_.b, tint_.a);
    cairo_set_line_width(cr, 22);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 84, 78);
    cairo_line_to(cr, 172, 78);
    cairo_line_to(cr, 104, 170);
    cairo_line_to(cr, 160, 170);
    cairo_stroke(cr);
    // cairo_stroke has emptied the path, so no line joins the letter to the dot.
    cairo_arc(cr, 180, 176, 15, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter& old) const override {
    return !(static_cast<const LogoPainter&>(old).tint_ == tint_);
  }

 private:
  kit::Color tint_;
};

}  // namespace

kit::ViewPtr appLogoMark(double size, kit::Color tint) {
  return kit::customPaint(std::make_shared<LogoPainter>(tint), kit::Size{size, size});
}

}  // namespace zevo::ui
