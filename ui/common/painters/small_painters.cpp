/*
 * Draws three small decorations straight from their inputs, without animation state. The equaliser
 * curve maps gains to heights with eqLevel, which also places the 0 dB guide, so line, area and
 * guide agree on one scale. The rings use fixed pixel sizes around a centre that follows the box,
 * while the flame is built on a 24 unit grid and scaled to the box. The flame's paths are built on
 * first use and then shared by every painter.
 */
#include "ui/common/painters/small_painters.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "ui/base/theme/safe_clamp.h"
#include "ui/common/painters/painter_math.h"
#include "ui/common/painters/painter_paint.h"

namespace zevo::ui {
namespace {

kit::Path circle(kit::Offset c, double r) {
  return kit::Path().addOval({c.x - r, c.y - r, c.x + r, c.y + r});
}

// A horizontal dashed line: 4 px dashes every 8 px from x = 0, the last cut
// at w.
void dashedGuide(cairo_t* cr, double w, double y, kit::Color c, double width) {
  kit::Path p;
  for (double x = 0; x < w; x += 8) p.moveTo({x, y}).lineTo({std::min(x + 4, w), y});
  strokePath(cr, p, c, width);
}

// The gradient runs from the top to the bottom of `over`, not of the path's own bounds, so callers
// choose where the stops fall.
void fillWithGradient(cairo_t* cr, const kit::Path& p, const kit::Rect& over,
                      const std::vector<kit::Color>& colours, const std::vector<double>& stops) {
  kit::CairoPattern g(kit::createGradientPattern(
      kit::LinearGradient{kit::Alignment::topCenter(), kit::Alignment::bottomCenter(), colours,
                          stops},
      over));
  // Save and restore keep the source and the antialias mode from leaking into later drawing. The
  // current path is not part of cairo's saved state, hence the explicit new path before p is
  // added.
  cairo_save(cr);
  cairo_new_path(cr);
  p.addTo(cr);
  if (g) cairo_set_source(cr, g.get());
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace

// With a range of -12..12, inset 10 and h = 120, a gain of 6 gives (1 - 18/24) * 100 + 10 = 35,
// and a gain of 0 gives 60.
double eqLevel(double gain, double minimum, double maximum, double inset, double h) {
  double span = maximum - minimum;
  // The negated test also catches a span that is not a number. It keeps the division below away
  // from zero: a range of 0..0 puts gain 0 at h - inset.
  if (!(std::abs(span) >= 0.1)) span = 24;
  const double v = safeClamp(finiteOrZero(gain), minimum, maximum);
  const double level = (1 - (v - minimum) / span) * (h - 2 * inset) + inset;
  return std::isfinite(level) ? level : inset;
}

// Each point sits in the middle of its column: 4 values in 400 px give x = 50, 150, 250 and 350.
// With no values the loop does not run, so n = 0 never divides.
std::vector<kit::Offset> eqCurvePoints(const EqCurvePainter::Inputs& in, kit::Size size) {
  std::vector<kit::Offset> points;
  const double n = double(in.values.size());
  for (size_t j = 0; j < in.values.size(); ++j)
    points.push_back({size.width / n * (j + 0.5), eqLevel(in.values[j], in.minimum, in.maximum,
                                                          finiteOrZero(in.inset), size.height)});
  return points;
}

void EqCurvePainter::paint(cairo_t* cr, kit::Size size) const {
  const double W = size.width, H = size.height;
  // pts[0] below relies on there being at least one value. The negated comparisons also turn away
  // sizes that are not numbers.
  if (in_.values.empty() || !(W > 4) || !(H > 24)) return;
  if (!std::isfinite(in_.minimum) || !std::isfinite(in_.maximum)) return;
  const double inset = finiteOrZero(in_.inset);
  // When the range leaves out 0, the gain is clamped first, so for 3..12 this guide falls on the
  // bottom one.
  const double y0 = eqLevel(0, in_.minimum, in_.maximum, inset, H);
  dashedGuide(cr, W, inset, in_.guideColour, 1);
  dashedGuide(cr, W, y0, in_.lineColour.withOpacity(0.3), 1.05);
  dashedGuide(cr, W, H - inset, in_.guideColour, 1);
  const std::vector<kit::Offset> pts = eqCurvePoints(in_, size);
  kit::Path line;
  line.moveTo(pts[0]);
  // One point has no neighbour to curve to, so a level line runs from the column's middle to the
  // right edge, which gives the area some width.
  if (pts.size() == 1) {
    line.lineTo({W, pts[0].y});
  } else {
    // Both control points at the horizontal middle: the curve leaves and
    // enters every point horizontally.
    for (size_t j = 0; j + 1 < pts.size(); ++j) {
      const double m = (pts[j].x + pts[j + 1].x) / 2;
      line.cubicTo({m, pts[j].y}, {m, pts[j + 1].y}, pts[j + 1]);
    }
  }
  // The area is a copy, so closing it along the 0 dB level adds no edges to the line stroked
  // later.
  kit::Path area = line;
  area.lineTo({line.currentPoint().x, y0}).lineTo({pts[0].x, y0}).close();
  const kit::Color c = in_.lineColour;
  // The middle stop lies halfway between the insets, which is the 0 dB level only for a symmetric
  // range such as -12..12.
  fillWithGradient(cr, area, {0, inset, W, H - inset},
                   {c.withOpacity(0.22), c.withOpacity(0.05), c.withOpacity(0.16)}, {0, 0.5, 1});
  strokePath(cr, line, c.withOpacity(0.44), 2, StrokeEnds::round);
}

bool EqCurvePainter::shouldRepaint(const kit::Painter& old) const {
  const Inputs& o = static_cast<const EqCurvePainter&>(old).in_;
  return !(o.lineColour == in_.lineColour) || !(o.guideColour == in_.guideColour) ||
         !kit::sameNumber(o.minimum, in_.minimum) || !kit::sameNumber(o.maximum, in_.maximum) ||
         !kit::listsClose(o.values, in_.values);
}

// The sizes are pixels and do not scale: the outer ring needs a box 188 px wide to fit. The three
// dots lie on or close to the middle ring; the first is about 67.8 from the centre, against its
// radius of 68.
void TogetherRingsPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  const kit::Offset c{0.5 * size.width, 0.54 * size.height};
  strokePath(cr, circle(c, 44), a_.withOpacity(0.28), 1.4);
  strokePath(cr, circle(c, 68), b_.withOpacity(0.16), 1);
  strokePath(cr, circle(c, 94), a_.withOpacity(0.08), 1);
  fillPath(cr, circle(c + kit::Offset{-54, -41}, 2.5), a_.withOpacity(0.42));
  fillPath(cr, circle(c + kit::Offset{60, 34}, 2.2), a_.withOpacity(0.42));
  fillPath(cr, circle(c + kit::Offset{44, -52}, 2), b_.withOpacity(0.45));
}

bool TogetherRingsPainter::shouldRepaint(const kit::Painter& old) const {
  auto& o = static_cast<const TogetherRingsPainter&>(old);
  return !(o.a_ == a_) || !(o.b_ == b_);
}

const kit::Path& streakFlameOuterPath() {
  static const kit::Path p = [] {
    kit::Path f;
    f.moveTo({11.4, 1.5})
        .cubicTo({13.6, 4}, {14.4, 6.5}, {14.1, 8.8})
        .cubicTo({15.2, 7.8}, {16.5, 6.5}, {17.3, 5.2})
        .cubicTo({19.4, 8.2}, {19.9, 11.4}, {19.8, 14.4})
        .cubicTo({19.6, 19.3}, {16.2, 22.5}, {12, 22.5})
        .cubicTo({7.6, 22.5}, {4.2, 19.2}, {4.3, 14.4})
        .cubicTo({4.3, 11.7}, {4.6, 9.3}, {5, 7.2})
        .cubicTo({6.2, 8.2}, {7.2, 9.1}, {7.9, 9.5})
        .cubicTo({8.2, 6.8}, {9.4, 4}, {11.4, 1.5})
        .close();
    return f;
  }();
  return p;
}

const kit::Path& streakFlameInnerPath() {
  static const kit::Path p = kit::Path()
                                 .moveTo({6.9, 16.4})
                                 .quadTo({11.9, 9.4}, {17.1, 15.6})
                                 .quadTo({12, 15.6}, {6.9, 16.4})
                                 .close();
  return p;
}

const kit::Path& streakFlameDotPath() {
  static const kit::Path p = circle({12.2, 14.1}, 3.16 / 2);
  return p;
}

void StreakFlamePainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  cairo_save(cr);
  // The axes scale separately, so a box that is not square stretches the flame. The gradient
  // rectangles below are in grid units too, as the scale is set before they are used.
  cairo_scale(cr, size.width / 24, size.height / 24);
  if (!colour_) {
    fillWithGradient(cr, streakFlameOuterPath(), {4.2, 1.5, 19.9, 22.5},
                     {kit::Color::fromARGB(0xFFFFE047), kit::Color::fromARGB(0xFFFF7A00),
                      kit::Color::fromARGB(0xFFFF2E54)},
                     {0, 0.48, 1});
    // The lens's curve peaks at about y = 12.7, well below its control point at 9.4, so the
    // gradient starts at 12.5.
    fillWithGradient(cr, streakFlameInnerPath(), {6.9, 12.5, 17.1, 16.4},
                     {kit::Color::fromARGB(0xFFFFFDF5), kit::Color::fromARGB(0xFFFFE082)}, {0, 1});
    fillPath(cr, streakFlameDotPath(), kit::Color::fromARGB(0xFF1E0613));
  } else {
    // The background shows through the lens here, and the dot is filled afterwards so that it
    // stands inside the hole.
    fillWithHole(cr, streakFlameOuterPath(), streakFlameInnerPath(), *colour_);
    fillPath(cr, streakFlameDotPath(), *colour_);
  }
  cairo_restore(cr);
}

// Comparing the optionals also catches a change between full colour and one colour.
bool StreakFlamePainter::shouldRepaint(const kit::Painter& old) const {
  return static_cast<const StreakFlamePainter&>(old).colour_ != colour_;
}

}  // namespace zevo::ui
