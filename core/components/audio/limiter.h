#pragma once
// The soft limiter after the equaliser and the volume: transparent up to the
// knee (−1 dBFS), then a tanh shoulder that meets the knee with slope 1 and
// approaches full scale, so loud passages saturate softly and nothing ever
// leaves −1 .. 1.

#include <cmath>

namespace zevo::core::audio {

inline constexpr float kLimiterKnee = 0.8912509f;  // 10^(−1/20)

inline float soft_limit(float x) {
  float a = std::fabs(x);
  if (a <= kLimiterKnee) return x;
  if (!(a < 1e30f)) return std::signbit(x) ? -1.0f : (x == x ? 1.0f : 0.0f);
  constexpr float room = 1.0f - kLimiterKnee;
  float y = kLimiterKnee + room * std::tanh((a - kLimiterKnee) / room);
  return std::copysign(y, x);
}

}  // namespace zevo::core::audio
