#include "core/components/audio/processing_source.h"

#include <algorithm>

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
  uint32_t c = channel_pos_;
  for (size_t i = 0; i < n; ++i) {
    float x = static_cast<float>(scratch_[i]) * 3.0517578125e-05f;
    float y = bands_[0].process(c, low, x);
    y = bands_[1].process(c, mid, y);
    y = bands_[2].process(c, high, y);
    out[i] = soft_limit(vol * y);
    if (++c >= ch) c = 0;
  }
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
