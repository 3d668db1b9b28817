#pragma once
// Motion as a function of time (seconds): position, velocity and whether it
// has come to rest within its tolerance.

#include <memory>

#include "toolkit/ui/animation/curves.h"

namespace zevo::kit {

struct Tolerance {
  double distance = 0.001;
  double velocity = 0.001;
};

class Simulation {
 public:
  virtual ~Simulation() = default;
  virtual double x(double t) const = 0;
  virtual double dx(double t) const = 0;
  virtual bool isDone(double t) const = 0;
  Tolerance tolerance;
};

struct SpringDescription {
  double mass = 1;
  double stiffness = 100;
  double damping = 20;
  // damping = ratio × 2√(mass·stiffness); ratio 1 is critically damped.
  static SpringDescription withDampingRatio(double mass, double stiffness, double ratio = 1.0);
};

// A damped spring pulling from `start` (moving at `velocity`) to `end`.
class SpringSimulation : public Simulation {
 public:
  SpringSimulation(SpringDescription spring, double start, double end, double velocity, Tolerance tol = {});
  double x(double t) const override;
  double dx(double t) const override;
  bool isDone(double t) const override;

 private:
  enum class Kind { critical, under, over } kind_;
  double end_;
  // Solution constants (see x()).
  double r1_ = 0, r2_ = 0, c1_ = 0, c2_ = 0, w_ = 0;
};

// Velocity decays by `drag` per second (0 < drag < 1): a fling.
class FrictionSimulation : public Simulation {
 public:
  FrictionSimulation(double drag, double position, double velocity, Tolerance tol = {});
  double x(double t) const override;
  double dx(double t) const override;
  bool isDone(double t) const override;
  // Where the motion comes to rest.
  double finalX() const;

 private:
  double drag_, logDrag_, x0_, v0_;
};

// From `begin` to `end` over `duration` seconds along `curve`.
class InterpolationSimulation : public Simulation {
 public:
  InterpolationSimulation(double begin, double end, double duration, CurvePtr curve);
  double x(double t) const override;
  double dx(double t) const override;
  bool isDone(double t) const override { return t >= duration_; }

 private:
  double begin_, end_, duration_;
  CurvePtr curve_;
};

}  // namespace zevo::kit
