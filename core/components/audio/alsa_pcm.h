#pragma once
// A move-only holder of one ALSA playback PCM, and the PcmDevice over it.

#include <alsa/asoundlib.h>

#include <string>

#include "core/components/audio/output_device.h"

namespace zevo::core::audio {

class AlsaPcm {
 public:
  // Opens the PCM blocking (or non-blocking for probing) for playback.
  static Result<AlsaPcm> open(const std::string& name, bool nonblock);
  AlsaPcm(AlsaPcm&& o) noexcept : pcm_(o.pcm_) { o.pcm_ = nullptr; }
  AlsaPcm& operator=(AlsaPcm&& o) noexcept;
  AlsaPcm(const AlsaPcm&) = delete;
  AlsaPcm& operator=(const AlsaPcm&) = delete;
  ~AlsaPcm();

  snd_pcm_t* get() const { return pcm_; }
  // Interleaved S16 with the channel count and rate nearest to the wishes;
  // answers what the device took.
  Result<DeviceConfig> configure(uint32_t rate, uint32_t channels);
  // True when the device offers at least one playback configuration.
  bool has_playback_config() const;

 private:
  explicit AlsaPcm(snd_pcm_t* p) : pcm_(p) {}
  snd_pcm_t* pcm_ = nullptr;
};

class AlsaDevice final : public PcmDevice {
 public:
  AlsaDevice(std::string name, AlsaPcm pcm, DeviceConfig cfg)
      : name_(std::move(name)), pcm_(std::move(pcm)), cfg_(cfg) {}
  const std::string& name() const override { return name_; }
  DeviceConfig config() const override { return cfg_; }
  PcmWrite write(const int16_t* interleaved, size_t frames) override;
  void idle() override;

 private:
  std::string name_;
  AlsaPcm pcm_;
  DeviceConfig cfg_;
};

}  // namespace zevo::core::audio
