/*
 * Draws the line or track under a companion figure, and the rounded partial fill of
 * SplitFillPainter. A paint of the companion painter first turns the published record into a Frame
 * with bounded progress, derives the head position from it, and then takes either the standard
 * line, scaled by the emphasis, or the slim track with one figure on top. CompanionPaints holds
 * the gradients for those figures; a helper there sets only the source or stroke settings, and the
 * caller still has to build the path and paint it. New positions arrive through the listenables,
 * while shouldRepaint compares the configuration.
 */
#include "ui/common/painters/progress_companion_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/ui/animation/curves.h"
#include "ui/base/theme/safe_clamp.h"
#include "ui/common/painters/paint_shapes.h"

namespace zevo::ui {
namespace {

using kit::Color;
using paint_shapes::circle;
using paint_shapes::rrect;

// Shared by all instances and never lowered, so it also counts gradients whose painter is gone. A
// plain long: painters must not be constructed on several threads at once.
long shaderCounter = 0;

// The opacity comes from `alpha` alone; the top byte of `argb` is not used by makeShader.
struct Stop {
  double at;
  std::uint32_t argb;
  double alpha;
};

cairo_pattern_t* makeShader(bool radial, std::initializer_list<Stop> stops) {
  cairo_pattern_t* p = radial ? cairo_pattern_create_radial(0, 0, 0, 0, 0, 1)
                              : cairo_pattern_create_linear(0, 0, 1, 0);
  for (const Stop& s : stops) {
    const Color c = Color::fromARGB(s.argb);
    cairo_pattern_add_color_stop_rgba(p, s.at, c.r, c.g, c.b, s.alpha);
  }
  // Past either end the end stop's colour goes on, so a shape that reaches beyond the placed
  // points is still painted.
  cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
  ++shaderCounter;
  return p;
}

// Stands in when no frame notifier is given. It is static so that the reference taken in frame()
// stays valid.
const ProgressPaintState& firstRecord() {
  static const ProgressPaintState s;
  return s;
}

// Null sources are left out, so the merged listenable is built from real ones only.
std::vector<const kit::Listenable*> sourcesOf(const ProgressCompanionOptions& o) {
  std::vector<const kit::Listenable*> v;
  if (o.frame) v.push_back(o.frame);
  if (o.emphasis) v.push_back(o.emphasis);
  return v;
}

double finiteOr0(double v) {
  return std::isfinite(v) ? v : 0;
}

}  // namespace

// Every slot below shaderCount must be filled here, because linear and radial use the pointer
// without a check. Only cosmicGlow is a radial gradient; the others are made to be placed with
// linear.
CompanionPaints::CompanionPaints() {
  shaders_[cosmicTrail].reset(makeShader(false, {{0, 0xFF9B84EC, 1}, {1, 0xFF52B6FF, 1}}));
  shaders_[cosmicGlow].reset(
      makeShader(true, {{0, 0xFF52B6FF, 0.42}, {0.5, 0xFF9B84EC, 0.24}, {1, 0xFF9B84EC, 0}}));
  shaders_[flame].reset(
      makeShader(false, {{0, 0xFFFFFFFF, 0.95}, {0.45, 0xFF52B6FF, 0.85}, {1, 0xFF9B84EC, 0}}));
  shaders_[hull].reset(
      makeShader(false, {{0, 0xFFF3F6FF, 1}, {0.5, 0xFFD6DCFA, 1}, {1, 0xFFB5C7F9, 1}}));
  shaders_[duckTrail].reset(makeShader(false, {{0, 0xFFFFB224, 1}, {1, 0xFFFFD84D, 1}}));
  shaders_[duckBody].reset(makeShader(false, {{0, 0xFFFFEA66, 1}, {1, 0xFFFFC928, 1}}));
  shaders_[carBody].reset(
      makeShader(false, {{0, 0xFFFF3A4E, 1}, {0.55, 0xFFE82238, 1}, {1, 0xFFB31224, 1}}));
  shaders_[carWindow].reset(makeShader(false, {{0, 0xFFD6F1FF, 1}, {1, 0xFF7CB6D9, 1}}));
  // Its alpha is applied when painting (it varies with the level).
  shaders_[beam].reset(makeShader(false, {{0, 0xFFFFF4C2, 1}, {1, 0xFFFFF4C2, 0}}));
}

long CompanionPaints::shadersMade() {
  return shaderCounter;
}

// `alpha` replaces the colour's own alpha, it does not multiply it; stroke, in contrast, uses c.a.
void CompanionPaints::fill(cairo_t* cr, Color c, double alpha) const {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void CompanionPaints::stroke(cairo_t* cr, Color c, double width, cairo_line_cap_t cap) const {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, cap);
}

bool CompanionPaints::linear(cairo_t* cr, Shader s, double ax, double ay, double bx,
                             double by) const {
  const double dx = bx - ax, dy = by - ay;
  // Points closer than about 1e-6 px would give a matrix that has no usable inverse. On false the
  // context keeps its earlier source, so the caller must not paint as if the gradient were set.
  if (!(dx * dx + dy * dy > 1e-12)) return false;
  // Shader space to user space: (0, 0) → a, (1, 0) → b, conformal.
  cairo_matrix_t m;
  cairo_matrix_init(&m, dx, dy, -dy, dx, ax, ay);
  // Cairo's pattern matrix maps user space to pattern space, hence the inverse. For a = (8, 46)
  // and b = (108, 46), a point at x = 58 then reads the gradient at 0.5.
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;
  // This moves the one stored pattern, even though the method is const, so each placement holds
  // only until the next call for the same shader.
  cairo_pattern_set_matrix(shaders_[s].get(), &m);
  cairo_set_source(cr, shaders_[s].get());
  return true;
}

bool CompanionPaints::radial(cairo_t* cr, Shader s, double cx, double cy, double r) const {
  if (!(r > 1e-6)) return false;
  cairo_matrix_t m;
  // A plain scale by r and a shift to the centre: with r = 20, a point 10 px from the centre reads
  // the stop at 0.5.
  cairo_matrix_init(&m, r, 0, 0, r, cx, cy);
  if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return false;
  cairo_pattern_set_matrix(shaders_[s].get(), &m);
  cairo_set_source(cr, shaders_[s].get());
  return true;
}

ProgressCompanionPainter::ProgressCompanionPainter(ProgressCompanionOptions opts)
    : opts_(opts), repaint_(sourcesOf(opts)) {}

// A width of 300 gives 284; a width of 12 gives max(4, 9) - 8 = 1.
double ProgressCompanionPainter::trackLength(double width) {
  return std::max(width - kInset, 9.0) - kInset;
}

// Over the painter's own track length, which is at least 1: a bar narrower
// than 16 px would otherwise divide by zero or a negative width and mirror
// the pointer.
double ProgressCompanionPainter::fractionAt(double x, double width) {
  // With a width of 216 the track is 200 long, so x = 108 gives 0.5 and x = 3, left of the track,
  // gives 0.
  return safeClamp((x - kInset) / trackLength(width), 0.0, 1.0);
}

ProgressCompanionPainter::Frame ProgressCompanionPainter::frame() const {
  const ProgressPaintState& s = opts_.frame ? opts_.frame->value() : firstRecord();
  return {safeClamp(s.progress, 0.0, 1.0), finiteOr0(s.pulse), finiteOr0(s.level),
          finiteOr0(s.phase), s.burst};
}

double ProgressCompanionPainter::emphasis() const {
  if (!opts_.emphasis) return 0;
  const double t = safeClamp(opts_.emphasis->value(), 0.0, 1.0);
  // The second clamp keeps opacities and the thumb radius within their limits whatever the curve
  // returns.
  return safeClamp(kit::curves::easeOutCubic()->transform(t), 0.0, 1.0);
}

void ProgressCompanionPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  const double length = trackLength(size.width);
  const Frame f = frame();
  const double head = kInset + f.progress * length;
  if (opts_.companion == ProgressBarCompanion::none) {
    paintStandard(cr, length, head);
    return;
  }
  paintCompanionTrack(cr, length);
  // Equal to progress * length; the clamp only removes rounding from adding and subtracting the
  // inset.
  const double played = std::clamp(head - kInset, 0.0, length);
  switch (opts_.companion) {
    case ProgressBarCompanion::car:
      paintCar(cr, kTrackTop, played, head, kCentre, f);
      break;
    case ProgressBarCompanion::duck:
      paintDuck(cr, kTrackTop, played, head, kCentre, f);
      break;
    case ProgressBarCompanion::nyan:
      paintNyan(cr, played, head, kCentre, f);
      break;
    case ProgressBarCompanion::cosmic:
      paintCosmic(cr, kTrackTop, played, head, kCentre, f);
      break;
    case ProgressBarCompanion::none:
      break;
  }
}

void ProgressCompanionPainter::paintStandard(cairo_t* cr, double length, double head) const {
  const double e = emphasis();
  if (e <= 0.001) return;
  const Color white = kit::kWhite;
  // Track, segment, played part and thumb are painted in this order, so the played part covers the
  // segment it has passed.
  rrect(cr, kInset, kLineTop, kInset + length, kLineTop + 4, 2);
  paints_.fill(cr, white, 0.15 * e);
  cairo_fill(cr);
  const double ss = safeClamp(opts_.segmentStart, 0.0, 1.0),
               se = safeClamp(opts_.segmentEnd, 0.0, 1.0);
  if (opts_.segmentShown && se > ss) {
    const double x0 = kInset + ss * length;
    // A very short moment is widened to the right: 0.5 to 0.505 of 284 px is 1.42 px and is drawn
    // 3 px wide.
    const double w = std::max(3.0, kInset + se * length - x0);
    rrect(cr, x0, kLineTop, x0 + w, kLineTop + 4, 2);
    paints_.fill(cr, white, 0.22 * e);
    cairo_fill(cr);
  }
  const double played = std::clamp(head - kInset, 0.0, length);
  if (played > 0.5) {
    rrect(cr, kInset, kLineTop, kInset + played, kLineTop + 4, 2);
    paints_.fill(cr, opts_.accent, e);
    cairo_fill(cr);
  }
  const double r = 6 * e;
  if (r <= 0.2) return;
  // The shadow is 0.8 px larger and 0.8 px lower, so its top edge meets the thumb's and it shows
  // mostly below.
  circle(cr, head, kCentre + 0.8, r + 0.8);
  paints_.fill(cr, kit::kBlack, 0.28 * e);
  cairo_fill(cr);
  circle(cr, head, kCentre, r);
  paints_.fill(cr, opts_.accent, e);
  cairo_fill(cr);
}

void ProgressCompanionPainter::paintCompanionTrack(cairo_t* cr, double length) const {
  rrect(cr, kInset, kTrackTop, kInset + length, kTrackTop + 3, 1.5);
  paints_.fill(cr, kit::kWhite, 0.13);
  cairo_fill(cr);
}

bool ProgressCompanionPainter::shouldRepaint(const kit::Painter& old) const {
  const auto& o = static_cast<const ProgressCompanionPainter&>(old).opts_;
  return o.companion != opts_.companion || !(o.accent == opts_.accent) ||
         o.playing != opts_.playing || o.frame != opts_.frame || o.emphasis != opts_.emphasis ||
         o.segmentShown != opts_.segmentShown ||
         !kit::sameNumber(o.segmentStart, opts_.segmentStart) ||
         !kit::sameNumber(o.segmentEnd, opts_.segmentEnd);
}

void SplitFillPainter::paint(cairo_t* cr, kit::Size size) const {
  const double p = safeClamp(progress_ ? progress_->value() : 0.0, 0.0, 1.0);
  if (p <= 0.0005 || !(size.width > 0) || !(size.height > 0)) return;
  const double x = std::clamp(p * size.width, 0.0, size.width);
  kit::CairoSave save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  rrect(cr, 0, 0, size.width, size.height, kRadius);
  // The two clips intersect: the rounded box keeps the left corners round, and the rectangle gives
  // a straight edge at the position. At 0.25 of a 200 px box that edge is at x = 50.
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 0, x, size.height);
  cairo_clip(cr);
  rrect(cr, 0, 0, size.width, size.height, kRadius);
  cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
  cairo_fill(cr);
}

bool SplitFillPainter::shouldRepaint(const kit::Painter& old) const {
  const auto& o = static_cast<const SplitFillPainter&>(old);
  return o.progress_ != progress_ || !(o.color_ == color_);
}

}  // namespace zevo::ui
