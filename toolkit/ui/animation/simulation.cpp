/*
 * Closed-form motions that are pure functions of time, so they can be sampled at any moment and in
 * any order. The constructors reduce their inputs to a few constants, and x(), dx() and isDone()
 * work from those alone. Interpolation is the exception in that it takes its shape from a curve
 * and its velocity from nearby samples.
 */
#include "toolkit/ui/animation/simulation.h"

#include <cmath>

namespace zevo::kit {

// Mass 1, stiffness 100 and ratio 0.5 give a damping of 10.
SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
  return {mass, stiffness, ratio * 2 * std::sqrt(mass * stiffness)};
}

// x(t) = end + displacement, with displacement solving m·x'' + c·x' + k·x = 0.
SpringSimulation::SpringSimulation(SpringDescription s, double start, double end, double v, Tolerance tol)
    : end_(end) {
  tolerance = tol;
  const double d0 = start - end;
  // The sign of this discriminant picks the formula. With mass 1 and stiffness 100, damping 20
  // gives 0 (critical), 40 gives 1200 (over) and 5 gives -375 (under).
  const double cmk = s.damping * s.damping - 4 * s.mass * s.stiffness;
  // The margin absorbs rounding from the square root in withDampingRatio() and keeps nearly equal
  // roots out of the division by r2_ - r1_.
  if (std::abs(cmk) < 1e-9) {
    kind_ = Kind::critical;
    r1_ = -s.damping / (2 * s.mass);
    c1_ = d0;
    // Chosen so that dx(0) = r1_ * c1_ + c2_ equals v.
    c2_ = v - r1_ * d0;
  } else if (cmk > 0) {
    kind_ = Kind::over;
    r1_ = (-s.damping - std::sqrt(cmk)) / (2 * s.mass);
    r2_ = (-s.damping + std::sqrt(cmk)) / (2 * s.mass);
    // Solves c1 + c2 = d0 and r1·c1 + r2·c2 = v, matching the starting position and velocity.
    c2_ = (v - r1_ * d0) / (r2_ - r1_);
    c1_ = d0 - c2_;
  } else {
    kind_ = Kind::under;
    w_ = std::sqrt(4 * s.mass * s.stiffness - s.damping * s.damping) / (2 * s.mass);
    r1_ = -s.damping / (2 * s.mass);
    c1_ = d0;
    c2_ = (v - r1_ * d0) / w_;
  }
}

double SpringSimulation::x(double t) const {
  switch (kind_) {
    case Kind::critical: return end_ + (c1_ + c2_ * t) * std::exp(r1_ * t);
    case Kind::over: return end_ + c1_ * std::exp(r1_ * t) + c2_ * std::exp(r2_ * t);
    case Kind::under: return end_ + std::exp(r1_ * t) * (c1_ * std::cos(w_ * t) + c2_ * std::sin(w_ * t));
  }
  return end_;
}

double SpringSimulation::dx(double t) const {
  switch (kind_) {
    case Kind::critical: {
      const double p = std::exp(r1_ * t);
      return r1_ * (c1_ + c2_ * t) * p + c2_ * p;
    }
    case Kind::over: return c1_ * r1_ * std::exp(r1_ * t) + c2_ * r2_ * std::exp(r2_ * t);
    case Kind::under: {
      const double p = std::exp(r1_ * t), c = std::cos(w_ * t), s = std::sin(w_ * t);
      return p * ((c2_ * w_ + r1_ * c1_) * c + (r1_ * c2_ - c1_ * w_) * s);
    }
  }
  return 0;
}

bool SpringSimulation::isDone(double t) const {
  // Both tests are needed: an under-damped spring crosses its end at speed, and any spring is
  // momentarily still at a turning point.
  return std::abs(x(t) - end_) < tolerance.distance && std::abs(dx(t)) < tolerance.velocity;
}

// The logarithm is a divisor in x() and finalX(), so drag must not be 1.
FrictionSimulation::FrictionSimulation(double drag, double position, double velocity, Tolerance tol)
    : drag_(drag), logDrag_(std::log(drag)), x0_(position), v0_(velocity) {
  tolerance = tol;
}

double FrictionSimulation::x(double t) const { return x0_ + v0_ * (std::pow(drag_, t) - 1) / logDrag_; }
double FrictionSimulation::dx(double t) const { return v0_ * std::pow(drag_, t); }
bool FrictionSimulation::isDone(double t) const { return std::abs(dx(t)) < tolerance.velocity; }
// The limit of x() as drag^t falls to 0. Drag 0.135 and velocity 1000 from 0 come to rest near
// 499.4.
double FrictionSimulation::finalX() const { return x0_ - v0_ / logDrag_; }

InterpolationSimulation::InterpolationSimulation(double begin, double end, double duration, CurvePtr curve)
    : begin_(begin), end_(end), duration_(duration), curve_(curve ? std::move(curve) : curves::linear()) {}

double InterpolationSimulation::x(double t) const {
  // Avoids dividing by zero; a run without length is already at its end.
  if (duration_ <= 0) return end_;
  return begin_ + (end_ - begin_) * curve_->transform(t / duration_);
}

double InterpolationSimulation::dx(double t) const {
  // A central difference over 1 ms each side, so curves need no derivative of their own.
  const double h = 1e-3;
  return (x(t + h) - x(t - h)) / (2 * h);
}

}  // namespace zevo::kit
