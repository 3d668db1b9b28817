#include "core/components/audio/eq.h"

#include <algorithm>
#include <cmath>

namespace zevo::core::audio {

EqBand::EqBand(uint32_t sample_rate, uint32_t channels, float centre_hz) {
  resize(channels);
  float rate = sample_rate > 0 ? static_cast<float>(sample_rate) : 44100.0f;
  float w0 = centre_hz * 6.2831855f / rate;
  cos_w0_ = std::cos(w0);
  alpha_ = std::sin(w0) * 0.5f;
  b0_ = 1;
  b1_ = a1_ = -2 * cos_w0_ / (1 + alpha_);
  b2_ = a2_ = (1 - alpha_) / (1 + alpha_);
}

void EqBand::set_gain(float g) {
  float a = std::pow(10.0f, g / 40.0f);
  float d = 1 + alpha_ / a;
  b0_ = (1 + alpha_ * a) / d;
  b1_ = -2 * cos_w0_ / d;
  b2_ = (1 - alpha_ * a) / d;
  a1_ = -2 * cos_w0_ / d;
  a2_ = (1 - alpha_ / a) / d;
  gain_db_ = g;
}

void EqBand::resize(uint32_t channels) {
  size_t n = std::max<uint32_t>(channels, 1);
  x1_.assign(n, 0);
  x2_.assign(n, 0);
  y1_.assign(n, 0);
  y2_.assign(n, 0);
}

void EqBand::clear_history() { resize(history_len()); }

int nearest_eq_band(float hz) {
  int best = std::fabs(hz - kEqCentres[0]) <= std::fabs(hz - kEqCentres[1]) ? 0 : 1;
  if (std::fabs(hz - kEqCentres[2]) < std::fabs(hz - kEqCentres[best])) best = 2;
  return best;
}

}  // namespace zevo::core::audio
