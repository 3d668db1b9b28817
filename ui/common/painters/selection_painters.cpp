/*
 * Turns a controller's motion into the pill's rectangle and fills it. Both painters take the same
 * path: motionOf copies the controller's state, a pure function turns it into a rectangle or
 * nothing, and paint fills what came back. The animation quality is read from the global
 * preferences on each call and affects only the squash and stretch, not the position the pill is
 * heading for.
 */
#include "ui/common/painters/selection_painters.h"

#include <cairo.h>

#include <cmath>

#include "toolkit/ui/foundation/rrect.h"
#include "ui/base/theme/safe_clamp.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/painters/painter_math.h"
#include "ui/common/painters/painter_paint.h"

namespace zevo::ui {
namespace {

// Without a controller the motion is value 0 and not running, so the list pill rests on its target
// and the thumb on the first segment.
HighlightMotion motionOf(const kit::AnimationController* c) {
  if (!c) return {};
  return {finiteOrZero(c->value()), finiteOrZero(c->velocity()), c->isAnimating()};
}

kit::Rect scaledAboutCentre(const kit::Rect& r, double width, double height) {
  const kit::Offset c = r.center();
  return {c.x - width / 2, c.y - height / 2, c.x + width / 2, c.y + height / 2};
}

bool finiteRect(const kit::Rect& r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
         std::isfinite(r.bottom);
}

void fillRounded(cairo_t* cr, const kit::Rect& r, double radius, kit::Color colour) {
  fillPath(cr, kit::Path().addRRect(kit::RRect::make(r, kit::BorderRadius::circular(radius))),
           colour);
}

// Calling an empty std::function would throw, so an unset callback counts as a rectangle that
// cannot be measured.
std::optional<kit::Rect> call(const RectCallback& f) {
  if (!f) return std::nullopt;
  return f();
}

}  // namespace

std::optional<kit::Rect> slidingHighlightRect(std::optional<kit::Rect> target,
                                              std::optional<kit::Rect> previous,
                                              HighlightMotion motion, double layerWidth,
                                              kit::AnimationQuality quality) {
  if (!target || !finiteRect(*target)) return std::nullopt;
  if (previous && !finiteRect(*previous)) previous.reset();
  const kit::Rect T = *target;
  if (!(T.left < T.right) || !(T.top < T.bottom)) return std::nullopt;
  const double W = std::max(finiteOrZero(layerWidth), 0.0);
  kit::Rect pill = T;
  // At rest, or with no usable previous rectangle, the pill is the target as measured, not clamped
  // to the layer.
  if (motion.running && previous) {
    const kit::Rect& P = *previous;
    // The range beyond 0..1 lets an overshooting animation pass its goal: from top 0 to top 100, t
    // = 1.2 gives 120.
    const double t = safeClamp(finiteOrZero(motion.value), -0.35, 1.35);
    const double top = P.top + (T.top - P.top) * t;
    const double height = P.height() + (T.height() - P.height()) * t;
    const double left = safeClamp(T.left, 0, W);
    const double width = safeClamp(T.width(), 0, std::max(W - left, 0.0));
    pill = kit::Rect::fromLTWH(left, top, width, height);
  }
  // Overshoot can push the height below zero: from 100 to 10 at t = 1.35 it is -21.5, and nothing
  // is drawn.
  if (pill.isEmpty()) return std::nullopt;
  const double d = previous ? std::abs(T.top - previous->top) : 0;
  // Speed in pixels per second: 100 px of travel at velocity 5 gives 500, so k = 0.09 and a 40 px
  // pill grows to 43.6 px high.
  const double v = motion.running ? std::abs(finiteOrZero(motion.velocity)) * d : 0;
  double k = 0;
  if (quality == kit::AnimationQuality::smooth && motion.running)
    k = safeClamp(v * 0.00018, 0, 0.12);
  if (k > 0.0005)
    pill = scaledAboutCentre(pill, pill.width() * (1 - 0.25 * k), pill.height() * (1 + k));
  return pill;
}

std::optional<kit::Rect> SlidingHighlightPainter::pillRect(double layerWidth) const {
  std::optional<kit::Rect> target = call(in_.targetRect);
  // The fallback is asked only when the target gives no rectangle; a target with a non-finite edge
  // draws nothing instead.
  if (!target) target = call(in_.fallbackRect);
  return slidingHighlightRect(target, call(in_.previousRect), motionOf(in_.controller), layerWidth,
                              uiPreferences().animationQuality.value());
}

void SlidingHighlightPainter::paint(cairo_t* cr, kit::Size size) const {
  if (!(size.width > 0) || !(size.height > 0)) return;
  if (auto r = pillRect(size.width)) fillRounded(cr, *r, in_.radius, in_.colour);
}

bool SlidingHighlightPainter::shouldRepaint(const kit::Painter& old) const {
  // std::function has no equality between two callbacks, so the rectangles they return now are
  // compared.
  auto& o = static_cast<const SlidingHighlightPainter&>(old);
  return o.in_.controller != in_.controller || !(o.in_.colour == in_.colour) ||
         call(o.in_.previousRect) != call(in_.previousRect) ||
         call(o.in_.fallbackRect) != call(in_.fallbackRect) ||
         call(o.in_.targetRect) != call(in_.targetRect);
}

std::optional<kit::Rect> segmentThumbRect(kit::Size size, int count, HighlightMotion motion,
                                          kit::AnimationQuality quality) {
  const double W = size.width, H = size.height;
  if (!(W > 0) || !(H > 0) || count <= 0) return std::nullopt;
  // With 4 segments in 400 px, value 1.5 puts the thumb at 150..250. The clamp comes before the
  // stretch, so a moving thumb can still reach slightly past the outer edges.
  const double p = safeClamp(finiteOrZero(motion.value), 0, count - 1.0);
  const double s = W / count;
  kit::Rect thumb{p * s, 0, p * s + s, H};
  double k = 0;
  if (quality == kit::AnimationQuality::smooth && motion.running)
    k = safeClamp(std::abs(finiteOrZero(motion.velocity)) * 0.015, 0, 0.14);
  if (k > 0.0005) thumb = scaledAboutCentre(thumb, s * (1 + k), H * (1 - 0.22 * k));
  return thumb;
}

std::optional<kit::Rect> SegmentThumbPainter::thumbRect(kit::Size size) const {
  return segmentThumbRect(size, count_, motionOf(controller_),
                          uiPreferences().animationQuality.value());
}

void SegmentThumbPainter::paint(cairo_t* cr, kit::Size size) const {
  // The corner radius comes from the full height, so a squashed thumb
  // stays a pill.
  if (auto r = thumbRect(size)) fillRounded(cr, *r, size.height / 2, colour_);
}

bool SegmentThumbPainter::shouldRepaint(const kit::Painter& old) const {
  auto& o = static_cast<const SegmentThumbPainter&>(old);
  // The moving value is not compared here: it arrives through repaint(), which hands out the
  // controller.
  return o.controller_ != controller_ || o.count_ != count_ || !(o.colour_ == colour_);
}

}  // namespace zevo::ui
