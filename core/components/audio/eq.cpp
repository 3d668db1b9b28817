#include "core/components/audio/eq.h"

#include <emmintrin.h>  // SSE2: part of every x86-64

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

void EqBand::bypass_block(const float* s, size_t n, uint32_t ch, uint32_t c0) {
  // Identity: the last two samples of each channel become the history.
  for (size_t i = n >= 2 * ch ? n - 2 * ch : 0; i < n; ++i) {
    auto c = static_cast<uint32_t>((c0 + i) % ch);
    x2_[c] = x1_[c];
    x1_[c] = s[i];
    y2_[c] = x2_[c];
    y1_[c] = x1_[c];
  }
}

void EqBand::settle_check(float g) {
  if (g != 0) {
    settled_ = false;
    return;
  }
  // Back at 0 dB the difference between output and input decays; once it is
  // far below one 16-bit step the histories are made equal and the band
  // becomes exact identity again.
  bool close = true;
  for (size_t k = 0; k < x1_.size() && close; ++k)
    close = std::fabs(y1_[k] - x1_[k]) < 1e-7f && std::fabs(y2_[k] - x2_[k]) < 1e-7f;
  if (close) {
    y1_ = x1_;
    y2_ = x2_;
    settled_ = true;
  }
}

void EqBand::process_block(float* s, size_t n, uint32_t channels, uint32_t c0, float g) {
  const uint32_t ch = std::max<uint32_t>(channels, 1);
  if (x1_.size() < ch) resize(ch);
  if (bypass(g)) {
    bypass_block(s, n, ch, c0);
    return;
  }
  uint32_t c = c0 % ch;
  for (size_t i = 0; i < n; ++i) {
    s[i] = process(c, g, s[i]);
    if (++c == ch) c = 0;
  }
  settle_check(g);
}

namespace {

// One frame of CH channels in the low lanes, the others zero.
template <int CH>
__m128 load_frame(const float* p) {
  if constexpr (CH == 1)
    return _mm_load_ss(p);
  else
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
template <int CH>
void store_frame(float* p, __m128 v) {
  if constexpr (CH == 1)
    _mm_store_ss(p, v);
  else
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
}

// The channels of a frame go through a band side by side, one SSE lane
// each, with the operations of process() in its order: the same samples,
// where a band's feedback (not the arithmetic) bounds the speed.
template <int N, int CH>
void chain_kernel(float* s, size_t frames, float (*co)[5], float (*st)[4][2]) {
  __m128 c0[N], c1[N], c2[N], c3[N], c4[N];
  __m128 x1[N], x2[N], y1[N], y2[N];
  auto lanes = [](const float* v) {
    return CH == 1 ? _mm_set_ss(v[0]) : _mm_setr_ps(v[0], v[1], 0.0f, 0.0f);
  };
  for (int k = 0; k < N; ++k) {
    c0[k] = _mm_set1_ps(co[k][0]);
    c1[k] = _mm_set1_ps(co[k][1]);
    c2[k] = _mm_set1_ps(co[k][2]);
    c3[k] = _mm_set1_ps(co[k][3]);
    c4[k] = _mm_set1_ps(co[k][4]);
    x1[k] = lanes(st[k][0]);
    x2[k] = lanes(st[k][1]);
    y1[k] = lanes(st[k][2]);
    y2[k] = lanes(st[k][3]);
  }
  for (size_t f = 0; f < frames; ++f) {
    __m128 x = load_frame<CH>(s + f * CH);
#pragma GCC unroll 3
    for (int k = 0; k < N; ++k) {
      __m128 fb1 = _mm_sub_ps(_mm_mul_ps(c1[k], x1[k]), _mm_mul_ps(c3[k], y1[k]));
      __m128 fb2 = _mm_sub_ps(_mm_mul_ps(c2[k], x2[k]), _mm_mul_ps(c4[k], y2[k]));
      __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0[k], x), fb1), fb2);
      x2[k] = x1[k];
      x1[k] = x;
      y2[k] = y1[k];
      y1[k] = y;
      x = y;
    }
    store_frame<CH>(s + f * CH, x);
  }
  for (int k = 0; k < N; ++k) {
    alignas(16) float v[4][4];
    _mm_store_ps(v[0], x1[k]);
    _mm_store_ps(v[1], x2[k]);
    _mm_store_ps(v[2], y1[k]);
    _mm_store_ps(v[3], y2[k]);
    for (int h = 0; h < 4; ++h)
      for (int c = 0; c < CH; ++c) st[k][h][c] = v[h][c];
  }
}

template <int N>
void chain_dispatch(float* s, size_t frames, uint32_t ch, float (*co)[5], float (*st)[4][2]) {
  if (ch == 1)
    chain_kernel<N, 1>(s, frames, co, st);
  else
    chain_kernel<N, 2>(s, frames, co, st);
}

}  // namespace

void EqBand::process_chain(EqBand* const* bands, const float* gains, int count, float* s,
                           size_t frames, uint32_t channels) {
  const uint32_t ch = std::max<uint32_t>(channels, 1);
  if (ch > 2) {
    for (int k = 0; k < count; ++k) bands[k]->process_block(s, frames * ch, ch, 0, gains[k]);
    return;
  }
  int first = -1, last = -1;
  for (int k = 0; k < count; ++k) {
    EqBand& b = *bands[k];
    if (b.x1_.size() != ch) b.resize(ch);
    if (!b.bypass(gains[k])) {
      if (first < 0) first = k;
      last = k;
    }
  }
  if (first < 0) {
    for (int k = 0; k < count; ++k) bands[k]->bypass_block(s, frames * ch, ch, 0);
    return;
  }
  // Flat bands before the first active one see the input, those after the
  // last one the output; flat bands in between run with the active ones
  // (a settled flat band computes its input exactly).
  for (int k = 0; k < first; ++k) bands[k]->bypass_block(s, frames * ch, ch, 0);
  EqBand* active[3];
  float act_gain[3];
  int n = 0;
  for (int k = first; k <= last; ++k) {
    EqBand& b = *bands[k];
    if (gains[k] != b.gain_db_) b.set_gain(gains[k]);
    active[n] = &b;
    act_gain[n++] = gains[k];
  }
  float co[3][5];
  float st[3][4][2] = {};
  for (int k = 0; k < n; ++k) {
    EqBand& b = *active[k];
    co[k][0] = b.b0_;
    co[k][1] = b.b1_;
    co[k][2] = b.b2_;
    co[k][3] = b.a1_;
    co[k][4] = b.a2_;
    for (uint32_t c = 0; c < ch; ++c) {
      st[k][0][c] = b.x1_[c];
      st[k][1][c] = b.x2_[c];
      st[k][2][c] = b.y1_[c];
      st[k][3][c] = b.y2_[c];
    }
  }
  switch (n) {
    case 1:
      chain_dispatch<1>(s, frames, ch, co, st);
      break;
    case 2:
      chain_dispatch<2>(s, frames, ch, co, st);
      break;
    default:
      chain_dispatch<3>(s, frames, ch, co, st);
      break;
  }
  for (int k = 0; k < n; ++k) {
    EqBand& b = *active[k];
    for (uint32_t c = 0; c < ch; ++c) {
      b.x1_[c] = st[k][0][c];
      b.x2_[c] = st[k][1][c];
      b.y1_[c] = st[k][2][c];
      b.y2_[c] = st[k][3][c];
    }
    b.settle_check(act_gain[k]);
  }
  for (int k = last + 1; k < count; ++k) bands[k]->bypass_block(s, frames * ch, ch, 0);
}

void EqBand::resize(uint32_t channels) {
  settled_ = true;
  size_t n = std::max<uint32_t>(channels, 1);
  x1_.assign(n, 0);
  x2_.assign(n, 0);
  y1_.assign(n, 0);
  y2_.assign(n, 0);
}

void EqBand::clear_history() {
  resize(history_len());
}

int nearest_eq_band(float hz) {
  int best = std::fabs(hz - kEqCentres[0]) <= std::fabs(hz - kEqCentres[1]) ? 0 : 1;
  if (std::fabs(hz - kEqCentres[2]) < std::fabs(hz - kEqCentres[best])) best = 2;
  return best;
}

}  // namespace zevo::core::audio
