/*
 * Draws the ambient glows and the snow with cairo. Each painter is described by values fixed at
 * construction, which shouldRepaint compares; the flakes are the exception, living in a shared
 * field that can change between two paints.
 */
#include "ui/shell/ambient/ambient_painters.h"

#include <cairo.h>

#include <cmath>

namespace zevo::ui {

void AmbientGlowPainter::paint(cairo_t* cr, kit::Size size) const {
  const double rx = rx_ * size.width, ry = ry_ * size.height;
  // Written as negated tests so that NaN is refused as well; a zero radius would give cairo a
  // scale it cannot invert.
  if (!(rx > 0) || !(ry > 0) || !(opacity_ > 0)) return;
  const kit::Offset c = at_.withinRect({0, 0, size.width, size.height});
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);
  cairo_translate(cr, c.x, c.y);
  // The unit circle is stretched into the ellipse, so the gradient and the arc below both work
  // with radius 1: rx_ 0.9 in a box 1000 wide reaches 900 from the centre.
  cairo_scale(cr, rx, ry);
  cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
  const double a = color_.a * opacity_;
  cairo_pattern_add_color_stop_rgba(p, 0, color_.r, color_.g, color_.b, a);
  cairo_pattern_add_color_stop_rgba(p, 0.45, color_.r, color_.g, color_.b, a * 0.48);
  cairo_pattern_add_color_stop_rgba(p, 1, color_.r, color_.g, color_.b, 0);
  cairo_set_source(cr, p);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

bool AmbientGlowPainter::shouldRepaint(const kit::Painter& old) const {
  auto& o = static_cast<const AmbientGlowPainter&>(old);
  return !(o.color_ == color_) || !(o.at_ == at_) || !kit::sameNumber(o.rx_, rx_) ||
         !kit::sameNumber(o.ry_, ry_) || !kit::sameNumber(o.opacity_, opacity_);
}

void BackdropPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!field_) return;
  field_->ensureSize(size, reduced_);
  // Light flakes on a dark theme; on a light one a cool grey that stays
  // visible against pale surfaces.
  const kit::Color fill = dark_ ? kit::Color{1, 1, 1, 1} : kit::Color::fromARGB(0xFF8FA3BA);
  const kit::Color stroke = dark_ ? kit::Color{0.86, 0.92, 1, 1} : kit::Color::fromARGB(0xFF6F859E);
  cairo_save(cr);
  cairo_new_path(cr);
  for (const SnowFlake& f : field_->flakes()) {
    const double alpha = 0.28 + f.depth * 0.5;
    if (f.rotating) {
      // A six-armed crystal, turned by its angle.
      cairo_save(cr);
      cairo_translate(cr, f.x, f.y);
      cairo_rotate(cr, f.angle);
      cairo_set_source_rgba(cr, stroke.r, stroke.g, stroke.b, alpha);
      // Small crystals keep a visible line: size 1.5 would give 0.48 and gets 0.6.
      cairo_set_line_width(cr, std::max(0.6, f.size * 0.32));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      const double arm = f.size * 1.9;
      // Each line runs through the centre, so three of them at 0, 60 and 120 degrees make the six
      // arms.
      for (int i = 0; i < 3; ++i) {
        const double a = i * M_PI / 3;
        cairo_move_to(cr, -std::cos(a) * arm, -std::sin(a) * arm);
        cairo_line_to(cr, std::cos(a) * arm, std::sin(a) * arm);
      }
      cairo_stroke(cr);
      cairo_restore(cr);
    } else {
      cairo_set_source_rgba(cr, fill.r, fill.g, fill.b, alpha);
      cairo_arc(cr, f.x, f.y, f.size, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  }
  cairo_restore(cr);
}

bool BackdropPainter::shouldRepaint(const kit::Painter& old) const {
  auto& o = static_cast<const BackdropPainter&>(old);
  // Compares which field it is, not where its flakes are; movement reaches the screen through
  // repaint().
  return o.field_ != field_ || o.dark_ != dark_ || o.reduced_ != reduced_;
}

}  // namespace zevo::ui
