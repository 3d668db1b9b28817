/*
 * Draws the emblem from cached grid paths or from a ready image, scaled to the box. The painter
 * takes the image if it has one, otherwise the flat fill under a test binding, otherwise the
 * layered drawing. When a shader is set, whichever of these was drawn serves only as a mask,
 * inside a group that the shader recolours before it reaches the canvas.
 */
#include "ui/common/painters/tester_badge.h"

#include <cairo.h>

#include <array>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "ui/base/memory_profile.h"
#include "ui/common/painters/painter_paint.h"

namespace zevo::ui {
namespace {

constexpr kit::Offset kShift{-9, -11};

// Outer tips and inner notches alternate, in drawing order and before kShift is added.
constexpr std::array<kit::Offset, 24> kBurst{{
    {80.9, 54.2}, {66.7, 59.5}, {85.1, 70.8}, {63.3, 69.8}, {66.1, 84.6}, {55.9, 71.1},
    {54.3, 84.9}, {48.5, 74.0}, {25.8, 94.1}, {40.5, 66.0}, {16.8, 78.6}, {34.3, 59.7},
    {23.6, 53.4}, {35.4, 51.1}, {25.4, 40.6}, {41.4, 45.6}, {32.6, 12.4}, {48.1, 40.8},
    {56.0, 15.7}, {58.3, 39.1}, {70.4, 24.3}, {63.8, 44.8}, {79.9, 36.7}, {66.4, 53.3},
}};

// The box of a circle of diameter `side`: {52, 56} with 34 spans 35..69 by 39..73, and 26..60 by
// 28..62 once shifted.
kit::Rect square(kit::Offset centre, double side) {
  return kit::Rect::fromLTWH(centre.x - side / 2, centre.y - side / 2, side, side)
      .translate(kShift);
}

// Two quadratic curves share their end points, and the area between them is the shape. Callers
// pass unshifted points, since the shift is added here.
kit::Path crescent(kit::Offset from, kit::Offset c1, kit::Offset to, kit::Offset c2) {
  kit::Path p;
  p.moveTo(from + kShift)
      .quadTo(c1 + kShift, to + kShift)
      .quadTo(c2 + kShift, from + kShift)
      .close();
  return p;
}

const kit::Path& flatCrescent() {
  static const kit::Path p = crescent({38, 58}, {52, 40}, {66, 56}, {52, 50});
  return p;
}
const kit::Path& flatDot() {
  static const kit::Path p = kit::Path().addOval(square({54, 53}, 6.4));
  return p;
}

// Fills the box with the shader, kept only where something is drawn
// already (source-in).
void shadeInside(cairo_t* cr, kit::Size size, const kit::Gradient& shader) {
  const kit::Rect r{0, 0, size.width, size.height};
  kit::CairoPattern pattern(kit::createGradientPattern(shader, r));
  cairo_set_operator(cr, CAIRO_OPERATOR_IN);
  // Without a pattern the transparent source under IN empties the group, so the mark disappears
  // instead of showing in the mask's white.
  if (pattern)
    cairo_set_source(cr, pattern.get());
  else
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_fill(cr);
}

}  // namespace

const kit::Path& badgeBodyPath() {
  static const kit::Path p = [] {
    kit::Path body;
    body.moveTo(kBurst[0] + kShift);
    for (size_t i = 1; i < kBurst.size(); ++i) body.lineTo(kBurst[i] + kShift);
    body.close();
    // The radius of 17 reaches past some notches: {66.7, 59.5} lies about 15.1 from this centre.
    body.addOval(square({52, 56}, 34));
    return body;
  }();
  return p;
}

const kit::Path& badgeCutPath() {
  static const kit::Path p = crescent({36.5, 58}, {52, 35.5}, {67.5, 56}, {52, 52});
  return p;
}

const kit::Path& badgeDotPath() {
  static const kit::Path p = kit::Path().addOval(square({52.5, 53.2}, 7));
  return p;
}

// Both sides must be above zero, because a zero scale puts the Cairo context into an error state;
// paint() returns before that.
void fillBadgeFlat(cairo_t* cr, kit::Size size, kit::Color colour) {
  cairo_save(cr);
  cairo_scale(cr, size.width / 84, size.height / 84);
  fillWithHole(cr, badgeBodyPath(), flatCrescent(), colour);
  fillPath(cr, flatDot(), colour);
  cairo_restore(cr);
}

void drawVectorMark(cairo_t* cr, kit::Size size, kit::Color colour) {
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);
  // The group confines the CLEAR below to the mark; drawn directly, it would erase the canvas
  // behind it too.
  cairo_push_group(cr);
  cairo_scale(cr, size.width / 84, size.height / 84);
  fillPath(cr, badgeBodyPath(), colour);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  fillPath(cr, badgeCutPath(), kit::kBlack);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // The dot must follow the cut, which overlaps it: at x = 52 the crescent covers y 46.25 to 54.5,
  // and the dot starts near 49.7.
  fillPath(cr, badgeDotPath(), colour);
  cairo_pop_group_to_source(cr);
  cairo_paint(cr);
  cairo_restore(cr);
}

void TesterBadgePainter::paint(cairo_t* cr, kit::Size size) const {
  // Written as negated comparisons so that NaN sizes return here too.
  if (!(size.width > 0) || !(size.height > 0)) return;
  const kit::Color c = in_.colour.value_or(kit::kWhite);
  // With a shader the mark's shape comes from the image or the paths and
  // its colours only from the shader.
  const kit::Color shapeColour = in_.shader ? kit::kWhite : c;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_clip(cr);
  if (in_.shader) cairo_push_group(cr);
  if (in_.image && in_.image->get()) {
    cairo_surface_t* img = in_.image->get();
    const int iw = cairo_image_surface_get_width(img), ih = cairo_image_surface_get_height(img);
    // An image without pixels draws nothing; the paths are not a fallback for it.
    if (iw > 0 && ih > 0) {
      cairo_save(cr);
      cairo_scale(cr, size.width / iw, size.height / ih);
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(img);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
      if (in_.shader) {
        cairo_set_source(cr, pattern);
        cairo_paint(cr);
      } else {
        // Tinted: the colour where the image has coverage.
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        cairo_mask(cr, pattern);
      }
      cairo_pattern_destroy(pattern);
      cairo_restore(cr);
    }
  } else if (isTestBinding()) {
    fillBadgeFlat(cr, size, shapeColour);
  } else {
    drawVectorMark(cr, size, shapeColour);
  }
  if (in_.shader) {
    shadeInside(cr, size, *in_.shader);
    // Popping also restores the state saved by the push, so the IN operator set in shadeInside
    // does not affect the final paint.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

bool TesterBadgePainter::shouldRepaint(const kit::Painter& old) const {
  // `old` must be a TesterBadgePainter, as the cast is unchecked.
  auto& o = static_cast<const TesterBadgePainter&>(old);
  return o.in_.colour != in_.colour || o.in_.shader != in_.shader || o.in_.image != in_.image ||
         o.in_.repaint != in_.repaint;
}

}  // namespace zevo::ui
