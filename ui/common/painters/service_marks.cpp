#include "ui/common/painters/service_marks.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "ui/common/painters/painter_paint.h"
#include "ui/common/painters/svg_path_data.h"

namespace zevo::ui {

const char* const kGoogleMarkRedData =
    "M24 9.5c3.54 0 6.71 1.22 9.21 3.6l6.85-6.85C35.9 2.38 30.47 0 24 0 14.62 0 6.51 5.38 2.56 "
    "13.22l7.98 "
    "6.19C12.43 13.72 17.74 9.5 24 9.5z";
const char* const kGoogleMarkBlueData =
    "M46.98 24.55c0-1.57-.15-3.09-.38-4.55H24v9.02h12.94c-.58 2.96-2.26 5.48-4.78 7.18l7.73 "
    "6c4.51-4.18 "
    "7.09-10.36 7.09-17.65z";
const char* const kGoogleMarkYellowData =
    "M10.53 28.59c-.48-1.45-.76-2.99-.76-4.59s.27-3.14.76-4.59l-7.98-6.19C.92 16.46 0 20.12 0 24c0 "
    "3.88.92 "
    "7.54 2.56 10.78l7.97-6.19z";
const char* const kGoogleMarkGreenData =
    "M24 48c6.48 0 11.93-2.13 15.89-5.81l-7.73-6c-2.15 1.45-4.92 2.3-8.16 2.3-6.26 "
    "0-11.57-4.22-13.47-9.91l-7.98 "
    "6.19C6.51 42.62 14.62 48 24 48z";
// Our own plane: nose at the top right, wing tip at the left, tail at the
// bottom, with a fold from the nose into the body; it spans about
// x 4.6..17.5, y 7.3..17.9 around the placement centre (11.35, 12.62).
const char* const kTelegramPlaneData =
    "M5.35 11.45c3.52-1.36 7.03-2.71 10.55-4.07a1 1 0 0 1 1.55 .97c-.45 3.25 -1.1 6.25 -1.6 "
    "7.85s-1.65 1."
    "7 -2.5 1.15c-.95-.75 -1.85-1.45 -2.75-2.1c-.4 .35 -.85 .85 -1.25 1.2c-.25 .25 -.65 .15 "
    "-.6-.25c.1-.8"
    " .2-1.6 .3-2.4c2.95-2.3 5.35-4.1 6.55-5.05c-2 1.15 -4.6 2.85 -7.25 4.55c-.95-.3 -2.05-.58 "
    "-2.9-.85s-"
    ".55-.8 -.1-1z";

namespace {

// The built-in data always parses; a test checks every string.
kit::Path builtIn(const char* data) {
  return pathFromSvgData(data).value_or(kit::Path{});
}

}  // namespace

const kit::Path& googleMarkRedPath() {
  static const kit::Path p = builtIn(kGoogleMarkRedData);
  return p;
}
const kit::Path& googleMarkBluePath() {
  static const kit::Path p = builtIn(kGoogleMarkBlueData);
  return p;
}
const kit::Path& googleMarkYellowPath() {
  static const kit::Path p = builtIn(kGoogleMarkYellowData);
  return p;
}
const kit::Path& googleMarkGreenPath() {
  static const kit::Path p = builtIn(kGoogleMarkGreenData);
  return p;
}
const kit::Path& telegramPlanePath() {
  static const kit::Path p = builtIn(kTelegramPlaneData);
  return p;
}

void GoogleMarkPainter::paint(cairo_t* cr, kit::Size size) const {
  const double s = std::min(size.width, size.height);
  if (!(s > 0)) return;
  cairo_save(cr);
  // 0.51 grid units: half the gap between the mark's right edge (46.98)
  // and the grid's width, so the glyph sits centred.
  cairo_translate(cr, (size.width - s) / 2 + 0.51 * (s / 48), (size.height - s) / 2);
  cairo_scale(cr, s / 48, s / 48);
  fillPath(cr, googleMarkRedPath(), kit::Color::fromARGB(0xFFEA4335));
  fillPath(cr, googleMarkBluePath(), kit::Color::fromARGB(0xFF4285F4));
  fillPath(cr, googleMarkYellowPath(), kit::Color::fromARGB(0xFFFBBC05));
  fillPath(cr, googleMarkGreenPath(), kit::Color::fromARGB(0xFF34A853));
  cairo_restore(cr);
}

void TelegramMarkPainter::paint(cairo_t* cr, kit::Size size) const {
  const double s = std::min(size.width, size.height);
  if (!(s > 0)) return;
  cairo_save(cr);
  if (!badge_) {
    // Placed as if the plane spanned 14.6 units around its centre.
    const double k = s / 14.6;
    cairo_translate(cr, size.width / 2 - 11.35 * k, size.height / 2 - 12.62 * k);
    cairo_scale(cr, k, k);
    fillPath(cr, telegramPlanePath(), colour_);
  } else {
    cairo_translate(cr, (size.width - s) / 2, (size.height - s) / 2);
    cairo_scale(cr, s / 24, s / 24);
    kit::Path disc;
    disc.addOval({0, 0, 24, 24});
    fillPath(cr, disc, kit::Color::fromARGB(0xFF2AABEE));
    fillPath(cr, telegramPlanePath(), kit::kWhite);
  }
  cairo_restore(cr);
}

bool TelegramMarkPainter::shouldRepaint(const kit::Painter& old) const {
  auto& o = static_cast<const TelegramMarkPainter&>(old);
  return o.badge_ != badge_ || !(o.colour_ == colour_);
}

}  // namespace zevo::ui
