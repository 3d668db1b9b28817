/*
 * One geometry function places the scan square from the area alone, and the painter calls it at
 * each paint, so the window follows a resize without stored state. The result goes to the caller's
 * drawing or, when none is given, to the plain one here.
 */
#include "ui/library/qr_scan_window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/theme/safe_clamp.h"

namespace zevo::ui {
namespace {

void roundedRect(cairo_t* cr, const kit::Rect& r, double radius) {
  const double x = r.left, y = r.top, w = r.width(), h = r.height();
  // Without a new sub-path, cairo would join the first arc to the current point with a stray line.
  // The arcs then run clockwise from the top right corner.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
  cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
  cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
  cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void plainDrawing(cairo_t* cr, kit::Size size, const QrScanWindowGeometry& g) {
  // Even-odd filling turns the rounded window inside the full rectangle into a hole, so only the
  // surroundings are dimmed.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  roundedRect(cr, g.window, g.radius);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_fill(cr);
  // cairo_fill consumed the path, so the outline needs it built again.
  roundedRect(cr, g.window, g.radius);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
}

// Lays the window out for the size it is painted at.
class ScanWindowPainter : public kit::Painter {
 public:
  explicit ScanWindowPainter(ScanWindowDrawing draw) : draw_(std::move(draw)) {}
  void paint(cairo_t* cr, kit::Size size) const override {
    // Save and restore keep a drawing's fill rule, colour and line width from leaking into
    // whatever is painted next.
    cairo_save(cr);
    (draw_ ? draw_ : plainDrawing)(cr, size, qrScanWindowGeometry(size));
    cairo_restore(cr);
  }
  bool shouldRepaint(const kit::Painter&) const override { return true; }

 private:
  ScanWindowDrawing draw_;
};

}  // namespace

QrScanWindowGeometry qrScanWindowGeometry(kit::Size area) {
  const double w = area.width, h = area.height;
  const bool compact = h < 480;
  // For 360x800, a is 672, the side 360 * 0.72 = 259.2 and the centre 368 down. For 700x400, a is
  // 308, the side 221.76 and the centre 154.
  const double a = std::max(120.0, compact ? h - 92 : h - 128);
  const double side = safeClamp(std::min(w, a) * 0.72, 96.0, 280.0);
  const double lo = side / 2 + 8, hi = h - side / 2 - 8;
  double cy;
  if (compact) {
    cy = safeClamp(a * 0.5, lo, hi);
  } else if (h >= 640) {
    // No clamp is needed here: from 640 up the centre is at least 294.4 down, while half the
    // largest side plus the margin is 148.
    cy = h * 0.46;
  } else {
    cy = safeClamp(a * 0.52, lo, hi);
  }
  const double cx = w / 2;
  return {kit::Rect::fromLTWH(cx - side / 2, cy - side / 2, side, side), compact ? 16.0 : 20.0};
}

kit::ViewPtr qrScanWindow(ScanWindowDrawing draw) {
  return kit::fill(kit::ignorePointer(
      true, kit::customPaint(std::make_shared<ScanWindowPainter>(std::move(draw)), {})));
}

}  // namespace zevo::ui
