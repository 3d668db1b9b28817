#include "ui/common/painters/vinyl_painters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace zevo::ui {
namespace {

void circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_close_path(cr);
}

struct Stop {
  double at;
  std::uint32_t rgb;
  double alpha;
};

// Makes `p` (taken over) with its stops the source.
void setGradient(cairo_t* cr, cairo_pattern_t* p, std::initializer_list<Stop> stops) {
  for (const Stop& s : stops)
    cairo_pattern_add_color_stop_rgba(p, s.at, ((s.rgb >> 16) & 0xFF) / 255.0,
                                      ((s.rgb >> 8) & 0xFF) / 255.0, (s.rgb & 0xFF) / 255.0,
                                      s.alpha);
  cairo_set_source(cr, p);
  cairo_pattern_destroy(p);
}

// A line along design coordinates, `w` design units wide.
void segment(cairo_t* cr, double x0, double y0, double x1, double y1, double w) {
  cairo_set_line_width(cr, w);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

}  // namespace

void VinylRecordPainter::paint(cairo_t* cr, kit::Size size) const {
  const double d = std::min(size.width, size.height);
  if (!(d > 0)) return;
  const double cx = size.width / 2, cy = size.height / 2, R = d / 2,
               hole = d * kVinylLabelFraction / 2;
  cairo_save(cr);
  // The vinyl: an annulus, so the label below shows through the centre.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  circle(cr, cx, cy, R);
  circle(cr, cx, cy, hole);
  setGradient(cr, cairo_pattern_create_radial(cx, cy, hole, cx, cy, R),
              {{0, 0x1C1B20, 1}, {0.55, 0x111114, 1}, {0.97, 0x0B0B0D, 1}, {1, 0x2A292E, 1}});
  cairo_fill(cr);
  // Grooves: fine rings with a few wider gaps between "tracks".
  cairo_set_line_width(cr, std::max(0.5, d * 0.0016));
  for (double r = hole + d * 0.022; r < R - d * 0.018; r += d * 0.0085) {
    const double band = std::fmod((r - hole) / (R - hole), 0.23);
    cairo_set_source_rgba(cr, 1, 1, 1, band < 0.02 ? 0.02 : 0.055);
    circle(cr, cx, cy, r);
    cairo_stroke(cr);
  }
  // The lead-in edge and the run-out ring next to the label.
  cairo_set_line_width(cr, std::max(0.6, d * 0.004));
  cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
  circle(cr, cx, cy, R - d * 0.006);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  circle(cr, cx, cy, hole + d * 0.008);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void VinylSheenPainter::paint(cairo_t* cr, kit::Size size) const {
  const double d = std::min(size.width, size.height);
  if (!(d > 0)) return;
  const double cx = size.width / 2, cy = size.height / 2, R = d / 2;
  cairo_save(cr);
  circle(cr, cx, cy, R);
  cairo_clip(cr);
  // Two soft bands of light across the record, top left and bottom right,
  // as a lamp above it would leave them.
  setGradient(cr, cairo_pattern_create_linear(cx - R, cy - R, cx + R, cy + R),
              {{0.0, 0xFFFFFF, 0},
               {0.24, 0xFFFFFF, 0.11},
               {0.38, 0xFFFFFF, 0},
               {0.62, 0xFFFFFF, 0},
               {0.76, 0xFFFFFF, 0.08},
               {1.0, 0xFFFFFF, 0}});
  cairo_paint(cr);
  cairo_restore(cr);
}

void TonearmPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  cairo_save(cr);
  // Drawn in design units.
  cairo_scale(cr, size.width / kTonearmDesignWidth, size.height / kTonearmDesignHeight);
  const double px = kTonearmPivotX, py = kTonearmPivotY;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // Shadow of the tube on the record.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  segment(cr, px + 8, py + 14, px - 2, 465, 22);
  segment(cr, px - 2, 465, 204, 560, 22);
  // The counterweight behind the pivot.
  setGradient(cr, cairo_pattern_create_linear(px - 44, 0, px + 44, 0),
              {{0, 0x55545C, 1}, {0.45, 0xCFCED6, 1}, {1, 0x4A4950, 1}});
  cairo_rectangle(cr, px - 44, py - 120, 88, 74);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.55, 0.55, 0.6);
  segment(cr, px, py - 46, px, py - 10, 20);
  // The tube: down from the pivot, then bent towards the headshell.
  setGradient(cr, cairo_pattern_create_linear(px - 14, 0, px + 14, 0),
              {{0, 0x8C8B94, 1}, {0.4, 0xF2F1F6, 1}, {1, 0x7A7982, 1}});
  segment(cr, px, py, px - 10, 450, 18);
  segment(cr, px - 10, 450, 196, 545, 18);
  // The headshell with its cartridge; the stylus meets the record at
  // design (177, 573), 0.4 of the diameter out from the spindle.
  cairo_save(cr);
  cairo_translate(cr, 186, 556);
  cairo_rotate(cr, 0.72);
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.19);
  cairo_rectangle(cr, -26, -34, 52, 72);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.85, 0.84, 0.9);
  cairo_rectangle(cr, -26, -34, 52, 10);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.75, 0.2, 0.22);
  cairo_rectangle(cr, -10, 26, 20, 12);
  cairo_fill(cr);
  cairo_restore(cr);
  // The lift lever beside the tube.
  cairo_set_source_rgb(cr, 0.42, 0.42, 0.47);
  segment(cr, px + 52, py + 70, px + 52, py + 190, 12);
  // The bearing: a base plate and its cap on the pivot.
  setGradient(cr, cairo_pattern_create_radial(px - 18, py - 18, 6, px, py, 72),
              {{0, 0xE6E5EC, 1}, {0.7, 0x77767F, 1}, {1, 0x3A3940, 1}});
  circle(cr, px, py, 66);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.23);
  circle(cr, px, py, 30);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.8, 0.8, 0.85);
  circle(cr, px, py, 14);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace zevo::ui
