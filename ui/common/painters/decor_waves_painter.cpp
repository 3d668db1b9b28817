/*
 * Draws one frame of an animated tile background from the painter's inputs, the current phase and
 * the current level. paint() turns phase and level into drift, breathing, amplitude and alpha,
 * then lays down the optional glows, a soft under-glow and three sine strands. When a pixel space
 * is available for the context, glows and strands go through the mutable caches kept in the
 * painter; otherwise paintDecorGlow, strokeBlurred and plain cairo strokes draw them. Both routes
 * take their strand colours from decorWavesGradient.
 */
#include "ui/common/painters/decor_waves_painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "toolkit/ui/painting/blur.h"
#include "ui/base/theme/safe_clamp.h"
#include "ui/common/painters/decor_raster.h"
#include "ui/common/painters/paint_shapes.h"
#include "ui/common/painters/painter_math.h"

namespace zevo::ui {
namespace {

using kit::Color;

constexpr double kPi = 3.141592653589793;
constexpr double kUnderGlowSigma = 7.5;

void addStop(cairo_pattern_t* p, double at, Color c, double alpha) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, alpha);
}

bool sameSpan(std::optional<double> a, std::optional<double> b) {
  return a == b;
}

// Strokes `addPath` through a Gaussian mask of `sigma` logical px with the
// current source of `cr`. The mask is rendered in device pixels at half
// resolution (no detail survives a blur this wide) and only where it can
// reach the clip.
template <class AddPath>
void strokeBlurred(cairo_t* cr, double width, double sigma, AddPath addPath) {
  // The width must be set before the extents are taken, because they include the stroke's
  // thickness. The path served only for measuring and is then dropped from cr.
  cairo_set_line_width(cr, width);
  addPath(cr);
  double x1, y1, x2, y2;
  cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
  cairo_new_path(cr);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr), &sx, &sy);
  cairo_matrix_t user;
  cairo_get_matrix(cr, &user);
  const double scale = std::sqrt(std::fabs(user.xx * user.yy - user.xy * user.yx)) * sx;
  // A Gaussian has practically faded out after three sigma. With sigma 7.5 and a total scale of 2
  // this is 45 device px.
  const double reach = 3 * sigma * scale;
  auto deviceBox = [&](double a1, double b1, double a2, double b2, double grow, double out[4]) {
    double xs[4] = {a1, a2, a2, a1}, ys[4] = {b1, b1, b2, b2};
    for (int i = 0; i < 4; ++i) {
      cairo_user_to_device(cr, &xs[i], &ys[i]);
      xs[i] *= sx;
      ys[i] *= sy;
    }
    out[0] = *std::min_element(xs, xs + 4) - grow;
    out[1] = *std::min_element(ys, ys + 4) - grow;
    out[2] = *std::max_element(xs, xs + 4) + grow;
    out[3] = *std::max_element(ys, ys + 4) + grow;
  };
  double shape[4], clip[4];
  deviceBox(x1, y1, x2, y2, reach, shape);
  double c1, d1, c2, d2;
  cairo_clip_extents(cr, &c1, &d1, &c2, &d2);
  // The clip box grows by the same reach, since ink just outside the clip still bleeds into it
  // once blurred.
  deviceBox(c1, d1, c2, d2, reach, clip);
  const double left = std::floor(std::max(shape[0], clip[0])),
               top = std::floor(std::max(shape[1], clip[1]));
  const double right = std::min(shape[2], clip[2]), bottom = std::min(shape[3], clip[3]);
  if (!(right > left) || !(bottom > top)) return;
  constexpr double kFactor = 2;
  const int w = int(std::ceil((right - left) / kFactor)) + 1,
            h = int(std::ceil((bottom - top) / kFactor)) + 1;
  kit::CairoSurface mask(cairo_image_surface_create(CAIRO_FORMAT_A8, w, h));
  {
    kit::CairoContext mc(cairo_create(mask.get()));
    // cairo applies the last transform first: a point goes through the user matrix and the device
    // scale, moves so that (left, top) becomes the origin, and is then halved.
    cairo_scale(mc.get(), 1 / kFactor, 1 / kFactor);
    cairo_translate(mc.get(), -left, -top);
    cairo_scale(mc.get(), sx, sy);
    cairo_transform(mc.get(), &user);
    cairo_set_line_width(mc.get(), width);
    cairo_set_line_cap(mc.get(), CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(mc.get(), CAIRO_LINE_JOIN_ROUND);
    addPath(mc.get());
    cairo_stroke(mc.get());
  }
  kit::gaussianBlur(mask.get(), sigma * scale / kFactor);
  kit::CairoSave save(cr);
  // Changing the matrix does not move the gradient, because cairo ties a source to the user space
  // in force when it was set. The steps below undo the mask's mapping, so each mask pixel covers 2
  // × 2 device pixels.
  cairo_identity_matrix(cr);
  cairo_scale(cr, 1 / sx, 1 / sy);
  cairo_translate(cr, left, top);
  cairo_scale(cr, kFactor, kFactor);
  kit::CairoPattern mp(cairo_pattern_create_for_surface(mask.get()));
  cairo_pattern_set_filter(mp.get(), CAIRO_FILTER_BILINEAR);
  cairo_mask(cr, mp.get());
}

}  // namespace

kit::CairoPattern decorWavesGradient(const kit::Rect& rect, bool glow, double width, double a,
                                     Color left, Color right, std::optional<double> spanStart,
                                     std::optional<double> spanEnd) {
  const double mid = (rect.top + rect.bottom) / 2;
  kit::CairoPattern p(cairo_pattern_create_linear(rect.left, mid, rect.right, mid));
  if (spanStart && spanEnd && width > 120 && *spanEnd > *spanStart + 40) {
    // Each clamp leaves room for the next, which keeps the stops in the order f < o < pk < q < t <
    // j. For width 400 and a span of 100 to 300 they fall at 0.12, 0.25, 0.36, 0.64, 0.75 and
    // 0.88; without glow, alpha is 0.16 a at the span's ends and reaches a at 0.36.
    const double o = safeClamp(*spanStart / width, 0.05, 0.45);
    const double t = safeClamp(*spanEnd / width, 0.55, 0.95);
    const double pk = safeClamp(o + 0.22 * (t - o), o + 0.02, t - 0.02);
    const double q = safeClamp(o + 0.78 * (t - o), pk + 0.01, t - 0.01);
    const double f = safeClamp(0.48 * o, 0.02, o - 0.01);
    const double j = safeClamp(1 - 0.48 * (1 - t), t + 0.01, 0.98);
    const double b = (glow ? 0.08 : 0.16) * a;
    addStop(p.get(), 0, left, 0);
    addStop(p.get(), f, left, 0.48 * b);
    addStop(p.get(), o, left, b);
    addStop(p.get(), pk, left, a);
    addStop(p.get(), q, right, 0.94 * a);
    addStop(p.get(), t, right, b);
    addStop(p.get(), j, right, 0.48 * b);
    addStop(p.get(), 1, right, 0);
  } else {
    addStop(p.get(), 0, left, 0);
    addStop(p.get(), 0.2, left, a);
    addStop(p.get(), 0.8, right, 0.92 * a);
    addStop(p.get(), 1, right, 0);
  }
  cairo_pattern_set_extend(p.get(), CAIRO_EXTEND_PAD);
  return p;
}

void paintDecorGlow(cairo_t* cr, kit::Offset centre, Color colour, double a, double rx, double ry) {
  if (!(rx > 1) || !(ry > 1) || !(a > 0.001)) return;
  // The first test already rejects NaN radii, but infinite ones pass it. A non-finite matrix can
  // put the cairo context into an error state, which stops later drawing as well.
  if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(rx) ||
      !std::isfinite(ry))
    return;
  kit::CairoSave save(cr);
  cairo_translate(cr, centre.x, centre.y);
  cairo_scale(cr, rx, ry);
  kit::CairoPattern g(cairo_pattern_create_radial(0, 0, 0, 0, 0, 1));
  addStop(g.get(), 0, colour, a);
  addStop(g.get(), 0.45, colour, 0.52 * a);
  addStop(g.get(), 0.78, colour, 0.14 * a);
  addStop(g.get(), 1, colour, 0);
  cairo_pattern_set_extend(g.get(), CAIRO_EXTEND_PAD);
  cairo_arc(cr, 0, 0, 1, 0, paint_shapes::kTau);
  cairo_set_source(cr, g.get());
  cairo_fill(cr);
}

void DecorWavesPainter::paint(cairo_t* cr, kit::Size size) const {
  const double w = size.width, h = size.height;
  const double intensity = finiteOrZero(in_.intensity);
  if (!(w >= 8) || !(h >= 6) || intensity <= 0.01) return;
  const double time = finiteOrZero(in_.phase ? in_.phase->value() : 0);
  const double l = safeClamp(in_.level ? in_.level() : 0.0, 0.0, 1.0);
  const double k = in_.boost ? 1.14 : 1;
  const double thickness = finiteOrZero(in_.thickness), baseLine = finiteOrZero(in_.baseLine),
               spacing = finiteOrZero(in_.spacing);
  const bool dark = in_.dark;

  // Without animation, or at a level of 0.01 or less, the glows hold still at full breath.
  // Otherwise the drift grows with the level: at w = 400 and level 1 the centres move up to 5.6 px
  // sideways, while the breath runs between 0.8 and 1.
  const bool moving = in_.animate && l > 0.01;
  const double dx = moving ? std::sin(0.34 * time) * w * 0.014 * l : 0;
  const double dy = moving ? std::cos(0.27 * time) * h * 0.024 * l : 0;
  const double breath = moving ? 0.9 + 0.1 * std::sin(0.48 * time) : 1;

  const std::optional<decor_raster::PixelSpace> space = decor_raster::pixelSpaceOf(cr);
  if (in_.glows) {
    const double g = (0.78 + 0.28 * l) * breath * k * intensity;
    // Each radius gives up as much as the centre drifts, which keeps the ellipse inside the tile:
    // the first glow's left edge lies at dx + |dx|, never below 0.
    struct Glow {
      kit::Offset centre;
      Color colour;
      double a, rx, ry;
    } glows[2] = {{{0.26 * w + dx, 0.5 * h + dy},
                   in_.colourC,
                   std::clamp(g * (dark ? 0.5 : 0.22), 0.0, 0.72),
                   std::max(1.0, 0.26 * w - std::fabs(dx)),
                   std::max(1.0, 0.49 * h - std::fabs(dy))},
                  {{0.78 * w - dx, 0.5 * h - dy},
                   in_.colourA,
                   std::clamp(g * (dark ? 0.24 : 0.13), 0.0, 0.42),
                   std::max(1.0, 0.22 * w - std::fabs(dx)),
                   std::max(1.0, 0.47 * h - std::fabs(dy))}};
    for (int i = 0; i < 2; ++i) {
      const Glow& o = glows[i];
      if (!(o.rx > 1) || !(o.ry > 1) || !(o.a > 0.001)) continue;
      if (space)
        glowMasks_[i].paint(cr, *space, o.centre.x, o.centre.y, o.rx, o.ry, o.colour, o.a);
      else
        paintDecorGlow(cr, o.centre, o.colour, o.a, o.rx, o.ry);
    }
  }

  const double amax = std::min(20 * thickness, 0.28 * h);
  const double step = std::clamp(w / 84, 3.0, 10.0);
  const double waveNumber = w > 900 ? 0.0078 : 0.0105;
  const kit::Rect box{0, 0, w, h};
  std::vector<double> ys;
  ys.reserve(size_t(w / step) + 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int j = 0; j < 3; ++j) {
    // At thickness 1 the first strand's amplitude is 4.84 px at level 0 and 11 px at level 1, and
    // the later strands have less. In low tiles amax caps it at 0.28 of the height.
    const double n = std::min(amax, (0.56 * l + 0.44) * thickness * (11 - 2.3 * j));
    const double q = (1 + 0.32 * j) * time + 2.05 * j;
    const double centre = (baseLine + (j - 1) * spacing) * h;
    ys.clear();
    // The half-step margin makes the strand end within half a step of the right edge, where its
    // gradient is transparent. At w = 100 and step 3 the last point is at 99; at w = 101 it is
    // sampled at 102 and pulled back to 101.
    for (double x = 0; x <= w + step / 2; x += step) {
      const double X = std::min(x, w);
      const double env = std::sin(kPi * X / w);
      const double r = X * waveNumber * (1 + 0.36 * j);
      // The two terms travel in opposite directions as time grows, so the strand changes shape
      // instead of just sliding. At the tile's left and right ends env is 0: the main wave keeps
      // 35 % of its swing and the second term vanishes.
      ys.push_back(std::sin(r + q) * n * (0.35 + 0.65 * env) + centre +
                   std::cos(1.65 * r - 0.72 * q) * 0.32 * n * env);
    }
    auto addPath = [&](cairo_t* c) {
      for (size_t i = 0; i < ys.size(); ++i) {
        // ys holds heights only, so X must be derived with the same step and the same limit as in
        // the sampling loop.
        const double X = std::min(double(i) * step, w);
        if (i == 0)
          cairo_move_to(c, X, ys[i]);
        else
          cairo_line_to(c, X, ys[i]);
      }
    };
    const double s = std::clamp(
        ((dark ? 0.22 : 0.15) + (dark ? 0.3 : 0.2) * l - 0.06 * j) * k * intensity, 0.03, 0.74);
    // Only the first strand has an under-glow. It is painted before the strand so that it lies
    // beneath it, and it has its own gradient and cache slot.
    if (j == 0) {
      const double u = std::clamp(((dark ? 0.11 : 0.06) + 0.14 * l) * k * intensity, 0.024, 0.32);
      kit::CairoPattern g =
          decorWavesGradient(box, true, w, u, in_.colourA, in_.colourB, in_.spanStart, in_.spanEnd);
      kit::CairoSave save(cr);
      cairo_set_source(cr, g.get());
      const double width = 12 * std::clamp(thickness, 0.8, 1.35);
      if (space)
        decor_raster::maskStrand(cr, *space, ys, step, w, width, kUnderGlowSigma, &strands_[0]);
      else
        strokeBlurred(cr, width, kUnderGlowSigma, addPath);
    }
    Color a = in_.colourA, b = in_.colourB;
    if (j == 0 && dark) {
      a = Color::lerp(a, kit::kWhite, 0.34);
      b = Color::lerp(b, kit::kWhite, 0.34);
    }
    kit::CairoPattern g = decorWavesGradient(box, false, w, s, a, b, in_.spanStart, in_.spanEnd);
    cairo_set_source(cr, g.get());
    const double width = (2.25 - 0.42 * j) * std::clamp(thickness, 0.85, 1.2);
    if (space) {
      decor_raster::maskStrand(cr, *space, ys, step, w, width, 0, &strands_[1 + j]);
    } else {
      addPath(cr);
      cairo_set_line_width(cr, width);
      cairo_stroke(cr);
    }
  }
}

// Phase and level are not compared: phase changes arrive through repaint(), and two std::function
// objects cannot be compared. `old` must be a DecorWavesPainter, since the cast is unchecked.
bool DecorWavesPainter::shouldRepaint(const kit::Painter& old) const {
  const DecorWavesInputs& o = static_cast<const DecorWavesPainter&>(old).in_;
  return !(o.colourA == in_.colourA) || !(o.colourB == in_.colourB) ||
         !(o.colourC == in_.colourC) || o.dark != in_.dark || o.glows != in_.glows ||
         o.boost != in_.boost || o.animate != in_.animate ||
         !kit::sameNumber(o.intensity, in_.intensity) ||
         !kit::sameNumber(o.thickness, in_.thickness) ||
         !kit::sameNumber(o.baseLine, in_.baseLine) || !kit::sameNumber(o.spacing, in_.spacing) ||
         !sameSpan(o.spanStart, in_.spanStart) || !sameSpan(o.spanEnd, in_.spanEnd);
}

}  // namespace zevo::ui
