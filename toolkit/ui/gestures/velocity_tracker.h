#pragma once
// Pointer velocity from the recent movement: a least-squares line through the
// samples of the last 100 ms, in logical pixels per second.

#include <deque>

#include "toolkit/ui/foundation/geometry.h"

namespace zevo::kit {

class VelocityTracker {
 public:
  void add(double timeMs, Offset position);
  // Zero when fewer than two samples, or when the pointer rested for more
  // than 40 ms before the last sample.
  Offset velocity() const;
  void reset() { samples_.clear(); }

 private:
  struct Sample {
    double t;
    Offset p;
  };
  std::deque<Sample> samples_;
};

}  // namespace zevo::kit
