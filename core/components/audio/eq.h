#pragma once
// One peaking band of the three-band equaliser (RBJ cookbook, Q = 1, direct
// form I, single precision) and the deck's shared gains.

#include <atomic>
#include <cstdint>
#include <vector>

namespace zevo::core::audio {

class EqBand {
 public:
  EqBand(uint32_t sample_rate, uint32_t channels, float centre_hz);

  // Filters one sample of channel `c`; coefficients are recomputed only when
  // `gain_db` differs from the last one. A channel past the histories (the
  // source changed its layout) grows them with silence instead of reading
  // out of bounds.
  float process(uint32_t c, float gain_db, float x) {
    if (gain_db != gain_db_) set_gain(gain_db);
    if (c >= x1_.size()) resize(c + 1);
    // Grouped so that a flat band (b1 = a1, b2 = a2) with equal histories
    // gives y = x exactly.
    float y = b0_ * x + (b1_ * x1_[c] - a1_ * y1_[c]) + (b2_ * x2_[c] - a2_ * y2_[c]);
    x2_[c] = x1_[c];
    x1_[c] = x;
    y2_[c] = y1_[c];
    y1_[c] = y;
    return y;
  }
  // Filters `n` interleaved samples in place, the first of channel `c0`.
  // A band at 0 dB whose output already equals its input is skipped and
  // only takes the block's last samples as its history.
  void process_block(float* s, size_t n, uint32_t channels, uint32_t c0, float gain_db);
  // Runs several bands one after the other over whole frames of one or two
  // channels, sample by sample with all states in registers: the same
  // arithmetic as process(), faster. Flat settled bands are skipped.
  static void process_chain(EqBand* const* bands, const float* gains, int count, float* s,
                            size_t frames, uint32_t channels);
  // Resets the histories to silence for `channels` channels (at least one).
  void resize(uint32_t channels);
  void clear_history();
  uint32_t history_len() const { return static_cast<uint32_t>(x1_.size()); }

 private:
  void set_gain(float gain_db);
  bool bypass(float g) const { return g == 0 && gain_db_ == 0 && settled_; }
  void bypass_block(const float* s, size_t n, uint32_t ch, uint32_t c0);
  void settle_check(float g);
  std::vector<float> x1_, x2_, y1_, y2_;
  // True while y histories equal x histories (a flat band is then exact identity).
  bool settled_ = true;
  float cos_w0_ = 0, alpha_ = 0;
  float gain_db_ = 0;
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
};

// Gains in dB of the 100 Hz, 1 kHz and 8 kHz bands. The audio worker writes,
// the output thread reads per sample; each value is read and written whole.
struct EqGains {
  std::atomic<float> low{0}, mid{0}, high{0};
};

inline constexpr float kEqCentres[3] = {100.0f, 1000.0f, 8000.0f};

// Index of the band nearest to `hz`: 100 against 1000 first, the winner
// against 8000; a tie keeps the lower band.
int nearest_eq_band(float hz);

}  // namespace zevo::core::audio
