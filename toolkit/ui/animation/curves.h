#pragma once
// Easing curves: maps of 0..1 onto (roughly) 0..1, with f(0) = 0 and f(1) = 1.

#include <memory>

namespace zevo::kit {

class Curve {
 public:
  virtual ~Curve() = default;
  // `t` is clamped to 0..1; the ends map exactly to 0 and 1.
  double transform(double t) const;

 protected:
  virtual double transformInternal(double t) const = 0;
};

using CurvePtr = std::shared_ptr<const Curve>;

// CSS-style cubic Bézier through (0,0), (a,b), (c,d), (1,1); x is solved by
// bisection to 1e-7.
class Cubic : public Curve {
 public:
  constexpr Cubic(double a, double b, double c, double d) : a_(a), b_(b), c_(c), d_(d) {}

 protected:
  double transformInternal(double t) const override;

 private:
  double a_, b_, c_, d_;
};

// Runs `curve` inside [begin, end] of the parent's time; 0 before, 1 after.
class Interval : public Curve {
 public:
  Interval(double begin, double end, CurvePtr curve = nullptr) : begin_(begin), end_(end), curve_(std::move(curve)) {}

 protected:
  double transformInternal(double t) const override;

 private:
  double begin_, end_;
  CurvePtr curve_;
};

class ElasticOut : public Curve {
 public:
  explicit ElasticOut(double period = 0.4) : period_(period) {}

 protected:
  double transformInternal(double t) const override;

 private:
  double period_;
};

class Linear : public Curve {
 protected:
  double transformInternal(double t) const override { return t; }
};

// Named curves.
namespace curves {
CurvePtr linear();
CurvePtr ease();
CurvePtr easeIn();
CurvePtr easeOut();
CurvePtr easeInOut();
CurvePtr easeInCubic();
CurvePtr easeOutCubic();
CurvePtr easeInOutCubic();
CurvePtr fastOutSlowIn();
CurvePtr decelerate();
CurvePtr elasticOut();
}  // namespace curves

}  // namespace zevo::kit
