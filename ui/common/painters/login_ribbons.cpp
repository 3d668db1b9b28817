/*
 * Strokes three moving waves and advances the phase that drives them. RibbonPhase adds to its
 * phase on each clock tick; the painter reads that value, loginRibbonWaves turns it into wave
 * parameters, and ribbonWavePath samples a wave into the path that each gradient stroke follows.
 */
#include "ui/common/painters/login_ribbons.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/common/painters/painter_math.h"

namespace zevo::ui {
namespace {

constexpr double kPi = std::numbers::pi;

kit::Color at(kit::Color c, double alpha) {
  return c.withOpacity(alpha);
}

struct Stroke {
  int wave;  // index into the three waves
  double width;
  std::vector<kit::Color> colours;
  // One stop for each colour, in the same order.
  std::vector<double> stops;
  double blur;
};

}  // namespace

std::vector<kit::Offset> ribbonWavePoints(const RibbonWave& w) {
  std::vector<kit::Offset> points;
  points.reserve(111);
  for (int j = 0; j <= 110; ++j) {
    const double u = j / 110.0, t = 2 * kPi * u;
    // The envelope is 0.28 at both ends and 1 in the middle. For a harmonicWeight from 0 to 1 the
    // two weights below add up to 1, so no point strays from the baseline by more than amplitude ×
    // envelope.
    const double envelope = 0.72 * std::sin(kPi * u) + 0.28;
    const double y =
        w.baseline + w.amplitude * envelope *
                         ((1 - w.harmonicWeight) * std::sin(w.frequency * t + w.wavePhase) +
                          w.harmonicWeight * std::sin(1.45 * w.frequency * t + w.harmonicPhase));
    points.push_back({u * w.width, y});
  }
  return points;
}

kit::Path ribbonWavePath(const RibbonWave& w) {
  kit::Path p;
  const auto points = ribbonWavePoints(w);
  p.moveTo(points.front());
  for (size_t i = 1; i < points.size(); ++i) p.lineTo(points[i]);
  return p;
}

std::vector<RibbonWave> loginRibbonWaves(double w, double h, double n) {
  const double b = 0.94 + 0.06 * std::sin(0.55 * n);  // a slow breathing between 0.88 and 1
  // The second wave is divided by b, so it swells while the others shrink. At h = 128 the pixel
  // caps apply, giving 30, 32 and 22 before breathing. The fifth value is the harmonic's phase and
  // the last the main wave's; their opposite signs make the two run against each other.
  return {
      {w, std::min(0.28 * h, 30.0) * b, 0.48 * h, 1.55, 0.52 * n + 0.4, 0.16, -0.85 * n},
      {w, std::min(0.30 * h, 32.0) / b, 0.53 * h, 1.42, -0.44 * n + 1.9, 0.18,
       0.68 * n + 0.88 * kPi},
      {w, std::min(0.21 * h, 22.0) * b, 0.46 * h, 1.85, 0.38 * n + 2.6, 0.14, -0.55 * n + 1.35},
  };
}

void LoginRibbonsPainter::paint(cairo_t* cr, kit::Size size) const {
  const double w = size.width, h = size.height;
  if (!(w > 0) || !(h > 0)) return;
  const double n = finiteOrZero(phase_ ? phase_->value() : 0);
  const double q = dark_ ? 0.72 : 0.62;
  kit::Color P = colourA_, S = colourB_, T = colourA_;
  if (dark_) {
    P = kit::Color::lerp(colourA_, kit::Color::fromARGB(0xFFA5B4FC), 0.3);
    S = kit::Color::lerp(colourB_, kit::Color::fromARGB(0xFFC4B5FD), 0.3);
    T = kit::Color::lerp(colourA_, kit::Color::fromARGB(0xFF818CF8), 0.25);
  }
  const std::vector<RibbonWave> waves = loginRibbonWaves(w, h, n);
  // The order matters: wave 0's wide blurred stroke lies at the bottom, and its bright line covers
  // the other two waves.
  const Stroke strokes[] = {
      {0,
       6.5,
       {at(P, 0), at(P, 0.16 * q), at(S, 0.22 * q), at(T, 0.14 * q), at(T, 0)},
       {0, 0.24, 0.52, 0.8, 1},
       4.5},
      {2,
       1.15,
       {at(P, 0), at(P, 0.30 * q), at(S, 0.38 * q), at(T, 0.26 * q), at(T, 0)},
       {0, 0.26, 0.54, 0.8, 1},
       0},
      {1, 1.65, {at(T, 0), at(S, 0.56 * q), at(T, 0.42 * q), at(T, 0)}, {0, 0.42, 0.78, 1}, 0},
      {0,
       2.4,
       {at(P, 0), at(P, 0.78 * q), at(S, 0.96 * q), at(T, 0.70 * q), at(T, 0)},
       {0, 0.25, 0.54, 0.8, 1},
       0},
  };
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (const Stroke& s : strokes) {
    kit::Paint paint;
    paint.style = kit::PaintStyle::stroke;
    paint.strokeWidth = s.width;
    paint.maskBlurSigma = s.blur;
    // Across the whole box: each wave spans x 0..w, so its bounds' width is
    // the box's, and a horizontal gradient does not depend on the height.
    paint.gradient = kit::LinearGradient{kit::Alignment::centerLeft(),
                                         kit::Alignment::centerRight(), s.colours, s.stops};
    kit::drawPath(cr, ribbonWavePath(waves[s.wave]), paint);
  }
  cairo_restore(cr);
}

bool LoginRibbonsPainter::shouldRepaint(const kit::Painter& old) const {
  auto& o = static_cast<const LoginRibbonsPainter&>(old);
  return !(o.colourA_ == colourA_) || !(o.colourB_ == colourB_) || o.dark_ != dark_;
}

void RibbonPhase::start() {
  // With the clock disabled running_ stays false, so a later start() can still subscribe.
  if (running_ || clock_.disabled()) return;
  running_ = true;
  clock_.subscribe(this, [this] {
    // The wrap does not show because every factor of n in loginRibbonWaves is a multiple of 0.01:
    // 0.55 × 200π is 55 full turns. A factor of 0.555 would make 55.5 turns and jump.
    const double next = std::fmod(phase_.value() + 0.72 * finiteOrZero(clock_.dt()), 200 * kPi);
    phase_.set(next);
  });
}

// The phase keeps its value, so the next start() goes on from there. The destructor relies on this
// call, as the subscribed function holds a pointer to the object.
void RibbonPhase::stop() {
  if (!running_) return;
  running_ = false;
  clock_.unsubscribe(this);
}

}  // namespace zevo::ui
