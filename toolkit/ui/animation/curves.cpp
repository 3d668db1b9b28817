/*
 * Evaluates the easing curves. Callers enter through Curve::transform(), which settles the ends
 * and hands only times strictly between 0 and 1 to the curve's own formula. The named curves are
 * immutable objects built on first use and shared by every caller.
 */
#include "toolkit/ui/animation/curves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zevo::kit {

double Curve::transform(double t) const {
  // Written as a negation so that NaN also returns 0.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  return transformInternal(t);
}

namespace {
// One coordinate of a cubic Bézier whose end points are 0 and 1, so the term for the first point
// drops out.
double bezier(double p1, double p2, double m) {
  return 3 * p1 * (1 - m) * (1 - m) * m + 3 * p2 * (1 - m) * m * m + m * m * m;
}
}  // namespace

// Finds the parameter whose x equals t, then returns y there. Halving works because x rises with
// the parameter, which holds while a_ and c_ lie in 0..1.
double Cubic::transformInternal(double t) const {
  double lo = 0, hi = 1;
  for (int i = 0; i < 64; ++i) {
    const double mid = (lo + hi) / 2;
    const double x = bezier(a_, c_, mid);
    // For (0.645, 0.045, 0.355, 1.0) and t = 0.5, the first midpoint already gives x = 0.5, and y
    // is 0.516875.
    if (std::abs(t - x) < 1e-7) return bezier(b_, d_, mid);
    if (x < t)
      lo = mid;
    else
      hi = mid;
  }
  return bezier(b_, d_, (lo + hi) / 2);
}

double Interval::transformInternal(double t) const {
  const double span = end_ - begin_;
  // An empty span becomes a step at begin_: 0 before it, 1 from it on.
  double u = span > 0 ? std::clamp((t - begin_) / span, 0.0, 1.0) : (t < begin_ ? 0.0 : 1.0);
  if (u == 0 || u == 1) return u;
  return curve_ ? curve_->transform(u) : u;
}

double ElasticOut::transformInternal(double t) const {
  const double s = period_ / 4;
  // At t = 1 with period 0.4 this gives about 1.001; transform() never asks for that point and
  // returns exactly 1.
  return std::pow(2.0, -10 * t) * std::sin((t - s) * (std::numbers::pi * 2) / period_) + 1;
}

namespace curves {
CurvePtr linear() {
  static const CurvePtr c = std::make_shared<Linear>();
  return c;
}
CurvePtr ease() {
  static const CurvePtr c = std::make_shared<Cubic>(0.25, 0.1, 0.25, 1.0);
  return c;
}
CurvePtr easeIn() {
  static const CurvePtr c = std::make_shared<Cubic>(0.42, 0.0, 1.0, 1.0);
  return c;
}
CurvePtr easeOut() {
  static const CurvePtr c = std::make_shared<Cubic>(0.0, 0.0, 0.58, 1.0);
  return c;
}
CurvePtr easeInOut() {
  static const CurvePtr c = std::make_shared<Cubic>(0.42, 0.0, 0.58, 1.0);
  return c;
}
CurvePtr easeInCubic() {
  static const CurvePtr c = std::make_shared<Cubic>(0.55, 0.055, 0.675, 0.19);
  return c;
}
CurvePtr easeOutCubic() {
  static const CurvePtr c = std::make_shared<Cubic>(0.215, 0.61, 0.355, 1.0);
  return c;
}
CurvePtr easeInOutCubic() {
  static const CurvePtr c = std::make_shared<Cubic>(0.645, 0.045, 0.355, 1.0);
  return c;
}
CurvePtr fastOutSlowIn() {
  static const CurvePtr c = std::make_shared<Cubic>(0.4, 0.0, 0.2, 1.0);
  return c;
}
CurvePtr decelerate() {
  static const CurvePtr c = std::make_shared<Cubic>(0.0, 0.0, 0.2, 1.0);
  return c;
}
CurvePtr elasticOut() {
  static const CurvePtr c = std::make_shared<ElasticOut>(0.4);
  return c;
}
}  // namespace curves

}  // namespace zevo::kit
