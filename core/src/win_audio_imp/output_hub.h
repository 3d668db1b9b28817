#pragma once
// The open output streams of one engine, keyed by device: both decks on one
// device share one stream (one ALSA PCM, one clock, mixed by our layer).
// Used on the audio worker thread only.

#include <map>
#include <memory>
#include <string>

#include "core/components/audio/output_device.h"
#include "core/components/audio/output_stream.h"

namespace zevo::core::audio {

class OutputHub {
 public:
  OutputHub(std::shared_ptr<OutputBackend> backend, Pacing pacing)
      : backend_(std::move(backend)), pacing_(pacing) {}

  OutputBackend& backend() { return *backend_; }
  // The default output (with the backend's fallback); a live stream on it is shared.
  Result<std::shared_ptr<OutputStream>> open_default();
  // A named device with its default configuration; shared the same way.
  Result<std::shared_ptr<OutputStream>> open_named(const std::string& name);

 private:
  Result<std::shared_ptr<OutputStream>> share(const std::string& key,
                                              Result<std::unique_ptr<PcmDevice>> device);
  std::shared_ptr<OutputBackend> backend_;
  Pacing pacing_;
  std::map<std::string, std::weak_ptr<OutputStream>> streams_;
};

}  // namespace zevo::core::audio
