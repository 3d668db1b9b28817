// The ALSA output backend: device list from the PCM name hints, the default
// device with a fallback, and opening with each device's default configuration.

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <cstring>

#include "core/components/audio/alsa_pcm.h"

namespace zevo::core::audio {

namespace {

// Frees the hint list and each hint text on every path out.
struct Hints {
  void** list = nullptr;
  ~Hints() {
    if (list) snd_device_name_free_hint(list);
  }
};

struct HintText {
  char* s;
  ~HintText() { std::free(s); }
};

class AlsaBackend final : public OutputBackend {
 public:
  explicit AlsaBackend(uint32_t rate) : rate_(rate) {}

  Result<std::vector<std::string>> list_devices() override {
    Hints hints;
    int r = snd_device_name_hint(-1, "pcm", &hints.list);
    if (r < 0) return fail(std::string(snd_strerror(r)));
    std::vector<std::string> out;
    for (void** h = hints.list; h && *h; ++h) {
      HintText name{snd_device_name_get_hint(*h, "NAME")};
      HintText io{snd_device_name_get_hint(*h, "IOID")};
      if (!name.s || std::strcmp(name.s, "null") == 0) continue;
      if (io.s && std::strcmp(io.s, "Output") != 0) continue;
      auto pcm = AlsaPcm::open(name.s, /*nonblock=*/true);
      if (!pcm || !pcm->has_playback_config()) continue;
      out.emplace_back(name.s);
    }
    return out;
  }

  Result<std::unique_ptr<PcmDevice>> open_default() override {
    auto first = open_device("default");
    if (first) return first;
    if (auto names = list_devices()) {
      for (const auto& n : *names) {
        if (n == "default") continue;
        if (auto d = open_device(n)) return d;
      }
    }
    return first;
  }

  Result<std::unique_ptr<PcmDevice>> open_device(const std::string& name) override {
    auto pcm = AlsaPcm::open(name, /*nonblock=*/false);
    if (!pcm) return fail(std::move(pcm.error()));
    auto cfg = pcm->configure(rate_, 2);
    if (!cfg) return fail(std::move(cfg.error()));
    return std::unique_ptr<PcmDevice>(new AlsaDevice(name, std::move(*pcm), *cfg));
  }

 private:
  uint32_t rate_;
};

}  // namespace

std::shared_ptr<OutputBackend> make_alsa_backend(uint32_t preferred_rate) {
  return std::make_shared<AlsaBackend>(preferred_rate);
}

}  // namespace zevo::core::audio
