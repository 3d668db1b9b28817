// The rocket with its star dust and the pixel cat on its rainbow.
#include <algorithm>
#include <cmath>

#include "ui/common/painters/paint_shapes.h"
#include "ui/common/painters/progress_companion_painter.h"

namespace zevo::ui {
namespace {

using kit::Color;
using namespace paint_shapes;

constexpr Color kViolet = Color::fromARGB(0xFF9B84EC);
constexpr Color kBlue = Color::fromARGB(0xFF52B6FF);

// The rainbow's band colours, top to bottom; shared by every painter.
constexpr Color kBands[6] = {Color::fromARGB(0xFFFF0000), Color::fromARGB(0xFFFF9900),
                             Color::fromARGB(0xFFFFFF00), Color::fromARGB(0xFF33FF00),
                             Color::fromARGB(0xFF0099FF), Color::fromARGB(0xFF6633FF)};

// One rectangle of the cat in units of 1.65 px; x bounds move with the walk
// frame f by fx·f, y bounds by fy·f.
struct CatPart {
  std::uint32_t argb;
  double l, t, r, b;
  double fx = 0, fy = 0;
};
constexpr double kCatUnit = 1.65;
// Painted in this order, so later parts cover earlier ones: the body outline shows only as a rim
// around the pastry. The left pair of legs has fx = 1 and the right pair -1, so the pairs step
// towards each other.
constexpr CatPart kCat[] = {
    {0xFF999999, -9, 3, -7, 4.5, 0, -1},        // tail, inner block
    {0xFF7D7D7D, -10.5, 2, -8.5, 3.5, 0, 1.5},  // tail, outer block
    {0xFF999999, -6, 8.2, -4, 10, 1, 0},        // legs
    {0xFF999999, -2, 8.2, 0, 10, 1, 0},
    {0xFF999999, 2.5, 8.2, 4.5, 10, -1, 0},
    {0xFF999999, 6, 8.2, 8, 10, -1, 0},
    {0xFF1F1B24, -7.5, -0.5, 5.5, 8.5},  // body outline
    {0xFFFFCC88, -7, 0, 5, 8},           // pastry
    {0xFFFF99CC, -6, 1, 4, 7},           // frosting
    {0xFFFF2A85, -4.8, 2, -3.7, 3.1},    // sprinkles
    {0xFFFF2A85, -1.5, 4.6, -0.4, 5.7},
    {0xFFFF2A85, 1.2, 2.2, 2.3, 3.3},
    {0xFFFF2A85, -3.2, 5.2, -2.1, 6.3},
    {0xFFFF2A85, 2.5, 5, 3.6, 6.1},
    {0xFF1F1B24, 3, 1.2, 9.2, 7.4},    // head outline
    {0xFFA0A4AE, 3.5, 1.7, 8.7, 6.9},  // head
    {0xFFA0A4AE, 3.5, 0.2, 5.3, 1.8},  // ears
    {0xFFA0A4AE, 6.9, 0.2, 8.7, 1.8},
    {0xFF16161B, 4.7, 3.2, 5.7, 4.2},  // eyes
    {0xFF16161B, 7.2, 3.2, 8.2, 4.2},
    {0xFFFF7AA2, 4, 4.7, 5.1, 5.7},  // cheeks
    {0xFFFF7AA2, 7.5, 4.7, 8.6, 5.7},
    {0xFF23232C, 6, 4.6, 6.9, 5.5},  // mouth
};

}  // namespace

// Paints from back to front: trail, stars, glow, then the rocket in its own coordinates, with the
// nose at x = 10.5 and the origin 9 px above the track's centre. While paused the drift, glow,
// bob, tilt and flame are left out.
void ProgressCompanionPainter::paintCosmic(cairo_t* cr, double top, double played, double head,
                                           double centre, const Frame& f) const {
  const bool playing = opts_.playing;
  const double phase = f.phase;
  if (played > 0.5) {
    rrect(cr, kInset, top - 0.25, kInset + played, top + 3.25, 2);
    if (paints_.linear(cr, CompanionPaints::cosmicTrail, kInset, centre, head, centre))
      cairo_fill(cr);
    // cairo_fill clears the path, but it is skipped when the gradient cannot be set; without this
    // line the trail's shape would join the first star's fill.
    cairo_new_path(cr);
    // The stars spread over the played part, but at most 140 px: with 400 px played, a star at s =
    // 0.5 sits 6 + 70 = 76 px behind the head.
    const double spread = std::min(played, 140.0);
    constexpr Color kStars[3] = {kit::kWhite, kBlue, kViolet};
    for (int j = 0; j < 14; ++j) {
      // Multiples of the golden ratio's fraction scatter the stars evenly without random numbers,
      // so star j keeps its place and speed from frame to frame: j = 1 gives 0.618, j = 2 gives
      // 0.236.
      const double b = frac(0.6180339887 * j);
      const double drift = playing ? (0.28 + 0.35 * b) * phase : 0;
      // A star's age, wrapping from 1 to 0. Its alpha falls with 1 - s, so it has faded out by the
      // time it jumps back to the head.
      const double s = frac(b + drift);
      const double x = head - 6 - s * spread;
      if (x < kInset) continue;
      const double y = centre - 3 + 8.5 * std::sin(2.7 * j + 1.9 * phase) - 4.5 * s;
      const double twinkle = 0.25 + 0.75 * (0.5 + 0.5 * std::sin((0.9 * j + 4) * phase + 1.7 * j));
      const double alpha =
          std::clamp(twinkle * std::clamp(1 - s, 0.0, 1.0) * (playing ? 0.95 : 0.55), 0.0, 1.0);
      cairo_rectangle(cr, x, y, 2, 2);
      paints_.fill(cr, kStars[j % 3], alpha);
      cairo_fill(cr);
    }
  }
  if (playing && f.pulse > 0.25) {
    // Stretches the pulse's range 0.25 to 1 over 0 to 1, so the glow starts from nothing at the
    // threshold. A pulse of 0.55 gives g = 0.4 and a radius of 19.4 px.
    const double g = std::clamp((f.pulse - 0.25) / 0.75, 0.0, 1.0);
    const double r = 15 + 11 * g;
    // The paint call covers the whole clip, so the circle has to bound it; the save lifts that
    // clip again at the end of this block.
    kit::CairoSave save(cr);
    circle(cr, head, centre - 4, r);
    cairo_clip(cr);
    if (paints_.radial(cr, CompanionPaints::cosmicGlow, head, centre - 4, r))
      cairo_paint_with_alpha(cr, g);
  }
  const double bob = playing ? std::sin(4.5 * phase) * (1.8 + 1.5 * f.level) : 0;
  const double tilt = playing ? 0.06 * std::sin(3.8 * phase) : 0;
  kit::CairoSave save(cr);
  cairo_translate(cr, head, centre - 9 + bob);
  cairo_rotate(cr, tilt);
  if (playing) {
    // The flame reaches 7 px behind the hull at pulse 0 and 16 px at pulse 1, flickering by 1.8 px
    // either way.
    const double tip = -9.5 - (7 + 9 * f.pulse + 1.8 * std::sin(38 * phase));
    cairo_move_to(cr, -9.5, -2.2);
    cairo_line_to(cr, tip, 0);
    cairo_line_to(cr, -9.5, 2.2);
    cairo_close_path(cr);
    if (paints_.linear(cr, CompanionPaints::flame, -9.5, 0, tip, 0)) cairo_fill(cr);
    cairo_new_path(cr);
  }
  // Both fins go into one path, mirrored across the rocket's axis, and the fill below paints them
  // together.
  for (double side : {-1.0, 1.0}) {
    cairo_move_to(cr, -5, 3.5 * side);
    cairo_line_to(cr, -10.2, 7.2 * side);
    cairo_line_to(cr, -8.5, 2 * side);
    cairo_close_path(cr);
  }
  paints_.fill(cr, kViolet);
  cairo_fill(cr);
  cairo_move_to(cr, -9.2, -3.6);
  quadTo(cr, -1, -5.8, 10.5, 0);
  quadTo(cr, -1, 5.8, -9.2, 3.6);
  cairo_close_path(cr);
  if (paints_.linear(cr, CompanionPaints::hull, -9, -5, 10, 5)) cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 5, -2.4);
  quadTo(cr, 8, -1.2, 10.5, 0);
  quadTo(cr, 8, 1.2, 5, 2.4);
  cairo_close_path(cr);
  paints_.fill(cr, kBlue);
  cairo_fill(cr);
  circle(cr, 0.6, 0, 2.3);
  paints_.fill(cr, Color::fromARGB(0xFF1F2235));
  cairo_fill(cr);
  circle(cr, 0.6, 0, 1.6);
  paints_.fill(cr, kBlue);
  cairo_fill(cr);
  circle(cr, 1.1, -0.5, 0.55);
  paints_.fill(cr, kit::kWhite);
  cairo_fill(cr);
}

// Paints the rainbow inside a clip of its own, then the cat over its end.
void ProgressCompanionPainter::paintNyan(cairo_t* cr, double played, double head, double centre,
                                         const Frame& f) const {
  const bool playing = opts_.playing;
  const double phase = f.phase;
  if (played > 1) {
    kit::CairoSave save(cr);
    // The rainbow ends 4 px short of the head, behind the cat. The lower bound keeps the clip's
    // width from turning negative when the head is near the track's start.
    const double right = std::max(kInset, head - 4);
    cairo_rectangle(cr, kInset, centre - 18.64, right - kInset, 28.64);
    cairo_clip(cr);
    const double step = playing ? std::floor(6 * phase) : 0;
    // Neighbouring columns shift by a in opposite directions, and each new step swaps them, so the
    // rainbow appears to ripple.
    const bool stepOdd = floorIsOdd(step);
    const double a = playing ? 1 + 2.2 * f.pulse : 1;
    const double top0 = centre - 8.64;
    const int columns = int(std::ceil(played / 10));
    // One fill per band and every other column: the rectangles of one fill
    // never overlap, which keeps Cairo on its fast path for boxes.
    for (int parity = 0; parity < 2; ++parity) {
      for (int i = 0; i < 6; ++i) {
        for (int j = parity; j <= columns; j += 2) {
          const double x = kInset + 10.0 * j;
          if (x >= head) break;
          const bool odd = stepOdd != (j % 2 == 1);
          // The boxes are 10.4 by 2.15 px on a grid of 10 by 2, so neighbouring columns and bands
          // overlap slightly and leave no hairline gaps.
          cairo_rectangle(cr, x, top0 + (odd ? a : -a) + 2 * i, 10.4, 2.15);
        }
        paints_.fill(cr, kBands[i]);
        cairo_fill(cr);
      }
    }
  }
  const double bob = playing ? std::sin(12 * phase) * (0.9 + 1.4 * f.pulse) : 0;
  // Either 0 or 1, so the legs and tail jump between two poses.
  const double walk = playing && floorIsOdd(8 * phase) ? 1 : 0;
  kit::CairoSave save(cr);
  cairo_translate(cr, head - 2, centre - 12.5 + bob);
  for (const CatPart& p : kCat) {
    // The first leg's left edge lies at -6 · 1.65 = -9.9 px, and at (-6 + 1) · 1.65 = -8.25 px in
    // the other pose.
    const double l = (p.l + p.fx * walk) * kCatUnit, r = (p.r + p.fx * walk) * kCatUnit;
    const double t = (p.t + p.fy * walk) * kCatUnit, b = (p.b + p.fy * walk) * kCatUnit;
    cairo_rectangle(cr, l, t, r - l, b - t);
    paints_.fill(cr, Color::fromARGB(p.argb));
    cairo_fill(cr);
  }
}

}  // namespace zevo::ui
