#include "core/components/audio/processing_source.h"

#include <algorithm>
#include <cmath>

#include "core/components/audio/limiter.h"

namespace zevo::core::audio {

ProcessingSource::ProcessingSource(std::unique_ptr<Source> inner, std::shared_ptr<EqGains> gains,
                                   VolumeCell volume)
    : inner_(std::move(inner)),
      gains_(std::move(gains)),
      volume_(std::move(volume)),
      bands_{EqBand(inner_->sample_rate(), inner_->channels(), kEqCentres[0]),
             EqBand(inner_->sample_rate(), inner_->channels(), kEqCentres[1]),
             EqBand(inner_->sample_rate(), inner_->channels(), kEqCentres[2])} {}

size_t ProcessingSource::read(float* out, size_t max) {
  if (scratch_.size() < max) scratch_.resize(max);
  size_t n = inner_->read(scratch_.data(), max);
  if (n == 0) return 0;
  const uint32_t ch = std::max<uint32_t>(inner_->channels(), 1);
  // A layout change mid-stream restarts the histories at the new width.
  for (auto& b : bands_)
    if (b.history_len() != ch) b.resize(ch);
  if (channel_pos_ >= ch) channel_pos_ = 0;
  const float low = gains_->low.load(std::memory_order_relaxed);
  const float mid = gains_->mid.load(std::memory_order_relaxed);
  const float high = gains_->high.load(std::memory_order_relaxed);
  const float vol = volume_->load(std::memory_order_relaxed);
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(scratch_[i]) * 3.0517578125e-05f;
  // Band after band over the block: the same arithmetic as sample after
  // sample through all three, with flat bands skipped.
  if (channel_pos_ == 0 && n % ch == 0) {
    EqBand* chain[3] = {&bands_[0], &bands_[1], &bands_[2]};
    const float gains[3] = {low, mid, high};
    EqBand::process_chain(chain, gains, 3, out, n / ch, ch);
  } else {
    bands_[0].process_block(out, n, ch, channel_pos_, low);
    bands_[1].process_block(out, n, ch, channel_pos_, mid);
    bands_[2].process_block(out, n, ch, channel_pos_, high);
  }
  // The limiter leaves samples up to the knee as they are: one pass that
  // the compiler vectorises finds whether any is past it (or not a number),
  // and only such a block takes the per-sample shoulder.
  int loud = 0;
  if (vol == 1.0f) {
    for (size_t i = 0; i < n; ++i) loud |= !(std::fabs(out[i]) <= kLimiterKnee);
  } else {
    for (size_t i = 0; i < n; ++i) {
      out[i] *= vol;
      loud |= !(std::fabs(out[i]) <= kLimiterKnee);
    }
  }
  if (loud)
    for (size_t i = 0; i < n; ++i) out[i] = soft_limit(out[i]);
  const uint32_t c = static_cast<uint32_t>((channel_pos_ + n) % ch);
  channel_pos_ = c;
  return n;
}

Status ProcessingSource::seek(double seconds) {
  auto r = inner_->seek(seconds);
  if (!r) return r;
  for (auto& b : bands_) b.clear_history();
  return {};
}

}  // namespace zevo::core::audio
