/*
 * Fits x and y over time to lines and returns their slopes; add() trims the history that
 * velocity() reads.
 */
#include "toolkit/ui/gestures/velocity_tracker.h"

namespace zevo::kit {

namespace {
constexpr double kHorizonMs = 100;
constexpr double kStoppedMs = 40;
constexpr size_t kMaxSamples = 20;
}  // namespace

void VelocityTracker::add(double timeMs, Offset position) {
  if (!samples_.empty() && timeMs - samples_.back().t > kStoppedMs) samples_.clear();
  samples_.push_back({timeMs, position});
  while (samples_.size() > kMaxSamples) samples_.pop_front();
}

Offset VelocityTracker::velocity() const {
  if (samples_.size() < 2) return {};
  const double newest = samples_.back().t;
  double n = 0, st = 0, sx = 0, sy = 0, stt = 0, stx = 0, sty = 0;
  for (const auto& s : samples_) {
    if (newest - s.t > kHorizonMs) continue;
    // Times count back from the newest sample, which keeps the sums small.
    const double t = s.t - newest;
    n += 1;
    st += t;
    sx += s.p.x;
    sy += s.p.y;
    stt += t * t;
    stx += t * s.p.x;
    sty += t * s.p.y;
  }
  // Zero when the samples share one time: two at t = 0 give 2 * 0 - 0, which has no slope.
  const double den = n * stt - st * st;
  if (n < 2 || den == 0) return {};
  return {(n * stx - st * sx) / den * 1000, (n * sty - st * sy) / den * 1000};
}

}  // namespace zevo::kit
