#pragma once
// The audio output layer's interface: a backend that lists and opens
// playback devices, and an opened device that takes interleaved S16 frames.
// The ALSA backend is the real one; tests put a fault-injecting one in its
// place.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/components/shared/error.h"

namespace zevo::core::audio {

struct DeviceConfig {
  uint32_t rate = 44100;
  uint32_t channels = 2;
  uint32_t buffer_frames = 4410;  // the device's queue; bounds the pacing and the pause latency
};

struct PcmWrite {
  enum class Outcome { Ok, Lost, Failed };
  Outcome outcome = Outcome::Ok;
  std::string error;  // for Lost and Failed
};

// Used by one thread at a time: the output stream's thread once it runs.
class PcmDevice {
 public:
  virtual ~PcmDevice() = default;
  virtual const std::string& name() const = 0;
  virtual DeviceConfig config() const = 0;
  // Blocks until all frames are queued. Underruns and suspends are recovered
  // inside; Lost means the device has gone (unplugged).
  virtual PcmWrite write(const int16_t* interleaved, size_t frames) = 0;
  // Nothing will be written for a while: let the queue play out and stop.
  virtual void idle() = 0;
};

// Used on the audio worker thread.
class OutputBackend {
 public:
  virtual ~OutputBackend() = default;
  // Names of the playback devices that open and report a playback
  // configuration, in enumeration order; "null" and unnamed hints left out.
  virtual Result<std::vector<std::string>> list_devices() = 0;
  // The system's default device; when it does not open, the first other
  // device that does; when none does, the default device's failure.
  virtual Result<std::unique_ptr<PcmDevice>> open_default() = 0;
  // One named device with its default playback configuration.
  virtual Result<std::unique_ptr<PcmDevice>> open_device(const std::string& name) = 0;
};

// The ALSA backend. `preferred_rate` is asked of every device (the nearest
// rate it offers is taken).
std::shared_ptr<OutputBackend> make_alsa_backend(uint32_t preferred_rate = 44100);

}  // namespace zevo::core::audio
