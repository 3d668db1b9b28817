#pragma once
// The per-sample stage between a decoding source and a sink: the deck's
// three-band equaliser, its volume and the soft limiter.

#include <atomic>
#include <memory>
#include <vector>

#include "core/components/audio/eq.h"
#include "core/components/audio/source.h"

namespace zevo::core::audio {

// The volume that the current chain applies; written by the audio worker,
// read per block by the output thread.
using VolumeCell = std::shared_ptr<std::atomic<float>>;

class ProcessingSource final : public FloatSource {
 public:
  ProcessingSource(std::unique_ptr<Source> inner, std::shared_ptr<EqGains> gains,
                   VolumeCell volume);

  uint32_t sample_rate() const override { return inner_->sample_rate(); }
  uint32_t channels() const override { return inner_->channels(); }
  size_t read(float* out, size_t max) override;
  // Seeks the inner source; on success the band histories start from silence.
  Status seek(double seconds) override;

  const Source& inner() const { return *inner_; }

 private:
  std::unique_ptr<Source> inner_;
  std::shared_ptr<EqGains> gains_;
  VolumeCell volume_;
  EqBand bands_[3];
  uint32_t channel_pos_ = 0;
  std::vector<int16_t> scratch_;
};

}  // namespace zevo::core::audio
