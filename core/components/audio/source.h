#pragma once
// The decoding source: interleaved signed 16-bit samples at the rate and
// channel count that describe the samples of the last read. Used on one
// thread at a time (the output thread while it plays, the audio worker for a
// seek, both serialised by the sink).

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/components/shared/error.h"

namespace zevo::core::audio {

class Source {
 public:
  virtual ~Source() = default;
  virtual uint32_t sample_rate() const = 0;
  virtual uint32_t channels() const = 0;
  // Fills up to `max` samples (whole frames, never mixing two signal
  // descriptions); 0 means the source has ended.
  virtual size_t read(int16_t* out, size_t max) = 0;
  // Moves to a track time in seconds; on failure the source is where it was
  // or at its end.
  virtual Status seek(double seconds) = 0;
  virtual std::optional<double> total_duration() const = 0;
};

// What a sink plays: 32-bit float samples in −1 .. 1, same contract as Source.
class FloatSource {
 public:
  virtual ~FloatSource() = default;
  virtual uint32_t sample_rate() const = 0;
  virtual uint32_t channels() const = 0;
  virtual size_t read(float* out, size_t max) = 0;
  virtual Status seek(double seconds) = 0;
};

}  // namespace zevo::core::audio
