/*
 * Paints the light background first and then collects all dark modules into one path, with
 * positions scaled from matrix indices to the box.
 */
#include "ui/common/painters/qr_matrix_painter.h"

#include <cairo.h>

#include <algorithm>

namespace zevo::ui {

void QrMatrixPainter::paint(cairo_t* cr, kit::Size size) const {
  const double W = size.width, H = size.height;
  if (!(W > 0) || !(H > 0)) return;
  cairo_save(cr);
  cairo_set_source_rgba(cr, light_.r, light_.g, light_.b, light_.a);
  cairo_rectangle(cr, 0, 0, W, H);
  cairo_fill(cr);
  if (matrix_ && !matrix_->empty()) {
    const QrMatrix& m = *matrix_;
    const double n = static_cast<double>(m.size());
    const double s = std::min(W, H);
    // The quiet zone counts on both sides: 21 modules with a zone of 4 in a 290 px square give 290
    // / 29 = 10 px each.
    const double module = s / (n + 2.0 * quietZone_);
    const double left = (W - s) / 2 + quietZone_ * module, top = (H - s) / 2 + quietZone_ * module;
    // Module edges can fall between pixels; smoothing them would leave faint seams between
    // neighbouring dark modules.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_source_rgba(cr, dark_.r, dark_.g, dark_.b, dark_.a);
    for (std::size_t j = 0; j < m.size(); ++j)
      for (std::size_t l = 0; l < m[j].size(); ++l)
        if (m[j][l]) cairo_rectangle(cr, left + l * module, top + j * module, module, module);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

bool QrMatrixPainter::shouldRepaint(const kit::Painter& old) const {
  return static_cast<const QrMatrixPainter&>(old).matrix_ != matrix_;
}

}  // namespace zevo::ui
