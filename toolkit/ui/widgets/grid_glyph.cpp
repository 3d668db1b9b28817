/*
 * Paints line glyphs designed in 24-unit grid coordinates at whatever size the view gets. The
 * painter sets transform, colour and stroke style, then calls a plain draw function; gridGlyph()
 * wraps that painter in a square view, and the two shared shapes are meant to be called from such
 * draw functions.
 */
#include "toolkit/ui/widgets/grid_glyph.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

class GridGlyphPainter : public Painter {
 public:
  GridGlyphPainter(GridGlyphDraw draw, int glyph, Color color) : draw_(draw), glyph_(glyph), color_(color) {}
  void paint(cairo_t* cr, Size size) const override {
    if (!draw_ || size.width <= 0 || size.height <= 0) return;
    cairo_save(cr);
    cairo_new_path(cr);  // text drawn before may leave a current point
    // A 48 by 36 box gives s = 36 / 24 = 1.5, so the glyph is 36 wide and moves right by (48 - 36)
    // / 2 = 6 and down by 0.
    const double s = std::min(size.width, size.height) / 24.0;
    cairo_translate(cr, (size.width - 24 * s) / 2, (size.height - 24 * s) / 2);
    cairo_scale(cr, s, s);
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    draw_(cr, glyph_);
    cairo_restore(cr);
  }
  bool shouldRepaint(const Painter& old) const override {
    auto& o = static_cast<const GridGlyphPainter&>(old);
    return o.draw_ != draw_ || o.glyph_ != glyph_ || !(o.color_ == color_);
  }

 private:
  GridGlyphDraw draw_;
  int glyph_;
  Color color_;
};

}  // namespace

void drawGridCheck(cairo_t* cr) {
  // The wider stroke stays set after this call, until the painter's cairo_restore.
  cairo_set_line_width(cr, 2.6);
  cairo_move_to(cr, 5, 12.5);
  cairo_line_to(cr, 10, 17.5);
  cairo_line_to(cr, 19, 7);
  cairo_stroke(cr);
}

void drawGridNote(cairo_t* cr) {
  cairo_move_to(cr, 10, 17);
  cairo_line_to(cr, 10, 5);
  cairo_line_to(cr, 18, 3.5);
  cairo_line_to(cr, 18, 15);
  cairo_stroke(cr);
  // Centre 7.5 plus radius 2.6 reaches 10.1, just past the stem at 10, so head and stem join.
  cairo_arc(cr, 7.5, 17, 2.6, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_arc(cr, 15.5, 15, 2.6, 0, 2 * M_PI);
  cairo_fill(cr);
}

ViewPtr gridGlyph(GridGlyphDraw draw, int glyph, double size, Color color) {
  return customPaint(std::make_shared<GridGlyphPainter>(draw, glyph, color), {size, size});
}

}  // namespace zevo::kit
