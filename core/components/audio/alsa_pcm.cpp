/*
 * Opens an ALSA playback PCM, settles its format and feeds it interleaved 16-bit frames.
 * configure() has to succeed before frames are written, because write() steps through the data by
 * the channel count the device took. Errors from ALSA become texts, and write() also tells a lost
 * device from a failed write.
 */
#include "core/components/audio/alsa_pcm.h"

#include <cerrno>

namespace zevo::core::audio {

namespace {

std::string alsa_text(int err) {
  return snd_strerror(err);
}

// Frees a hw-params block on every path out.
struct HwParams {
  snd_pcm_hw_params_t* p = nullptr;
  HwParams() { snd_pcm_hw_params_malloc(&p); }
  ~HwParams() {
    if (p) snd_pcm_hw_params_free(p);
  }
};

}  // namespace

Result<AlsaPcm> AlsaPcm::open(const std::string& name, bool nonblock) {
  snd_pcm_t* p = nullptr;
  int r = snd_pcm_open(&p, name.c_str(), SND_PCM_STREAM_PLAYBACK, nonblock ? SND_PCM_NONBLOCK : 0);
  if (r < 0) return fail(alsa_text(r));
  return AlsaPcm(p);
}

AlsaPcm& AlsaPcm::operator=(AlsaPcm&& o) noexcept {
  if (this != &o) {
    // The handle held so far is closed first; clearing the source then keeps two owners from
    // closing one PCM.
    if (pcm_) snd_pcm_close(pcm_);
    pcm_ = o.pcm_;
    o.pcm_ = nullptr;
  }
  return *this;
}

AlsaPcm::~AlsaPcm() {
  if (pcm_) snd_pcm_close(pcm_);
}

bool AlsaPcm::has_playback_config() const {
  HwParams hw;
  return hw.p && snd_pcm_hw_params_any(pcm_, hw.p) >= 0;
}

Result<DeviceConfig> AlsaPcm::configure(uint32_t rate, uint32_t channels) {
  HwParams hw;
  if (!hw.p) return fail("out of memory");
  int r = snd_pcm_hw_params_any(pcm_, hw.p);
  // Each step runs only while `r` is good, so the first error is the one reported.
  if (r >= 0) r = snd_pcm_hw_params_set_access(pcm_, hw.p, SND_PCM_ACCESS_RW_INTERLEAVED);
  if (r >= 0) r = snd_pcm_hw_params_set_format(pcm_, hw.p, SND_PCM_FORMAT_S16_LE);
  unsigned ch = channels;
  // The near calls overwrite `ch` and `rt` with what the device accepts, and these go into the
  // answer.
  if (r >= 0) r = snd_pcm_hw_params_set_channels_near(pcm_, hw.p, &ch);
  unsigned rt = rate;
  if (r >= 0) r = snd_pcm_hw_params_set_rate_near(pcm_, hw.p, &rt, nullptr);
  unsigned buffer_us = 100000, period_us = 25000;
  // Buffer and period times are wishes: their results are not kept in `r`, so a refusal does not
  // fail the setup.
  if (r >= 0) snd_pcm_hw_params_set_buffer_time_near(pcm_, hw.p, &buffer_us, nullptr);
  if (r >= 0) snd_pcm_hw_params_set_period_time_near(pcm_, hw.p, &period_us, nullptr);
  if (r >= 0) r = snd_pcm_hw_params(pcm_, hw.p);
  if (r < 0) return fail(alsa_text(r));
  snd_pcm_uframes_t buffer = 0;
  snd_pcm_hw_params_get_buffer_size(hw.p, &buffer);
  DeviceConfig cfg;
  cfg.rate = rt;
  cfg.channels = ch;
  // With no size reported, a tenth of a second is assumed: 4800 frames at 48000 Hz.
  cfg.buffer_frames = buffer > 0 ? static_cast<uint32_t>(buffer) : rt / 10;
  return cfg;
}

PcmWrite AlsaDevice::write(const int16_t* data, size_t frames) {
  snd_pcm_t* p = pcm_.get();
  while (frames > 0) {
    snd_pcm_sframes_t n = snd_pcm_writei(p, data, frames);
    if (n >= 0) {
      // ALSA counts frames, the pointer counts samples: 300 of 1000 stereo frames taken moves
      // `data` by 600 and leaves 700.
      data += static_cast<size_t>(n) * cfg_.channels;
      frames -= static_cast<size_t>(n);
      continue;
    }
    int err = static_cast<int>(n);
    if (err == -ENODEV || err == -EBADFD || err == -ENXIO)
      return {PcmWrite::Outcome::Lost, alsa_text(err)};
    // Underrun (-EPIPE), suspend (-ESTRPIPE) and signals are recovered here.
    int r = snd_pcm_recover(p, err, 1);
    if (r == -ENODEV) return {PcmWrite::Outcome::Lost, alsa_text(r)};
    // After a successful recovery the loop writes the remaining frames again.
    if (r < 0) return {PcmWrite::Outcome::Failed, alsa_text(err)};
  }
  return {};
}

void AlsaDevice::idle() {
  // Plays out what is queued, then leaves the PCM ready for the next start.
  snd_pcm_drain(pcm_.get());
  snd_pcm_prepare(pcm_.get());
}

}  // namespace zevo::core::audio
