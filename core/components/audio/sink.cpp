/*
 * Pulls float audio from a sink's source, fits it to the device's rate and channels and adds it to
 * a shared mix, and lets the sink's owner pause, seek and detach it. The output thread calls
 * pull_locked with source_mu held; seeking and destruction take the same lock, so neither touches
 * a source during a pull. Speed is applied by pretending the source has another sample rate. The
 * resampler is kept between pulls and dropped when the rates or device channels change, after a
 * seek, or when no conversion is needed.
 */
#include "core/components/audio/sink.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>

#include "core/components/audio/output_stream.h"

namespace zevo::core::audio {

namespace {

constexpr size_t kChunkFrames = 1024;

// Adds `frames` frames of `in` (s channels) into `out` (d channels): equal
// layouts add, mono spreads to every channel, a mono device takes the mean,
// other layouts take channel c modulo s.
void map_add(const float* in, size_t frames, uint32_t s, float* out, uint32_t d) {
  if (s == d) {
    for (size_t i = 0, n = frames * s; i < n; ++i) out[i] += in[i];
  } else if (s == 1) {
    for (size_t f = 0; f < frames; ++f)
      for (uint32_t c = 0; c < d; ++c) out[f * d + c] += in[f];
  } else if (d == 1) {
    for (size_t f = 0; f < frames; ++f) {
      float sum = 0;
      for (uint32_t c = 0; c < s; ++c) sum += in[f * s + c];
      out[f] += sum / static_cast<float>(s);
    }
  } else {
    // A stereo source on four channels gives 0, 1, 0, 1; a six-channel source on a stereo device
    // contributes only its first two.
    for (size_t f = 0; f < frames; ++f)
      for (uint32_t c = 0; c < d; ++c) out[f * d + c] += in[f * s + (c % s)];
  }
}

}  // namespace

SinkCore::~SinkCore() {
  drop_converter();
}

void SinkCore::drop_converter() {
  if (swr_) swr_free(&swr_);
  // Slot 3 marks that the source has ended and the converter was flushed, so clearing it lets a
  // new converter read input again.
  std::fill(std::begin(swr_key_), std::end(swr_key_), 0);
}

bool SinkCore::convert_ready(uint32_t in_rate, const DeviceConfig& dev) {
  if (swr_ && swr_key_[0] == static_cast<int>(in_rate) &&
      swr_key_[1] == static_cast<int>(dev.rate) && swr_key_[2] == static_cast<int>(dev.channels))
    return true;
  drop_converter();
  AVChannelLayout layout{};
  // Both sides use the device's layout, because map_add has already changed the channel count
  // before the samples arrive here; only the rate is converted.
  av_channel_layout_default(&layout, static_cast<int>(dev.channels));
  int r = swr_alloc_set_opts2(&swr_, &layout, AV_SAMPLE_FMT_FLT, static_cast<int>(dev.rate),
                              &layout, AV_SAMPLE_FMT_FLT, static_cast<int>(in_rate), 0, nullptr);
  av_channel_layout_uninit(&layout);
  if (r < 0 || !swr_ || swr_init(swr_) < 0) {
    drop_converter();
    return false;
  }
  swr_key_[0] = static_cast<int>(in_rate);
  swr_key_[1] = static_cast<int>(dev.rate);
  swr_key_[2] = static_cast<int>(dev.channels);
  return true;
}

// Adds to the mix rather than overwriting it, and returns the frames produced, fewer than asked
// when the source ends. The caller must hold source_mu, and the mix must have room for frames
// times the device channels.
size_t SinkCore::pull_locked(float* mix, size_t frames, const DeviceConfig& dev) {
  if (!source_ || ended.load()) return 0;
  const float spd = speed.load();
  const uint32_t dch = std::max<uint32_t>(dev.channels, 1);
  size_t produced = 0;
  while (produced < frames) {
    uint32_t rate = source_->sample_rate();
    if (rate == 0) rate = dev.rate;
    // A 44100 Hz source at speed 1.5 is treated as 66150 Hz, so a 44100 Hz device plays it in two
    // thirds of the time, with the pitch raised too.
    const auto in_rate = static_cast<uint32_t>(std::lround(static_cast<double>(rate) * spd));
    const size_t want = frames - produced;
    uint32_t ch = std::max<uint32_t>(source_->channels(), 1);
    if (in_rate == dev.rate) {
      // Same clock: samples go straight through, bit for bit.
      if (swr_) drop_converter();
      if (src_buf_.size() < want * ch) src_buf_.resize(want * ch);
      size_t n = source_->read(src_buf_.data(), want * ch);
      if (n == 0) {
        ended.store(true);
        break;
      }
      // The read may have moved on to a different channel layout, so the count is taken again
      // before splitting samples into frames.
      ch = std::max<uint32_t>(source_->channels(), 1);
      size_t got = n / ch;
      map_add(src_buf_.data(), got, ch, mix + produced * dch, dch);
      produced += got;
      // Less than one whole frame makes no progress, so the loop stops here rather than spinning.
      if (got == 0) break;
      continue;
    }
    if (!convert_ready(in_rate, dev)) {
      ended.store(true);
      break;
    }
    if (out_buf_.size() < want * dch) out_buf_.resize(want * dch);
    auto* out = reinterpret_cast<uint8_t*>(out_buf_.data());
    // Output the converter already holds comes first.
    const uint8_t* none[1] = {reinterpret_cast<const uint8_t*>(out_buf_.data())};
    // A non-null input with count 0 only collects pending output; a null input would tell the
    // converter that the stream has ended.
    int got = swr_convert(swr_, &out, static_cast<int>(want), none, 0);
    if (got > 0) {
      map_add(out_buf_.data(), static_cast<size_t>(got), dch, mix + produced * dch, dch);
      produced += static_cast<size_t>(got);
      continue;
    }
    if (src_buf_.size() < kChunkFrames * ch) src_buf_.resize(kChunkFrames * ch);
    size_t n = swr_key_[3] ? 0 : source_->read(src_buf_.data(), kChunkFrames * ch);
    if (n == 0) {
      // The end: drain the converter's delay line once, then stop.
      got = swr_key_[3] ? 0 : swr_convert(swr_, &out, static_cast<int>(want), nullptr, 0);
      swr_key_[3] = 1;
      if (got <= 0) {
        ended.store(true);
        break;
      }
      map_add(out_buf_.data(), static_cast<size_t>(got), dch, mix + produced * dch, dch);
      produced += static_cast<size_t>(got);
      continue;
    }
    ch = std::max<uint32_t>(source_->channels(), 1);
    size_t in_frames = n / ch;
    mapped_.assign(in_frames * dch, 0.0f);
    map_add(src_buf_.data(), in_frames, ch, mapped_.data(), dch);
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(mapped_.data())};
    // May give no frames while the resampling filter fills; the loop then feeds another chunk.
    got = swr_convert(swr_, &out, static_cast<int>(want), in, static_cast<int>(in_frames));
    if (got > 0) {
      map_add(out_buf_.data(), static_cast<size_t>(got), dch, mix + produced * dch, dch);
      produced += static_cast<size_t>(got);
    }
  }
  return produced;
}

Sink::~Sink() {
  core_->detached.store(true);
  // Waits for a pull in flight; after this the output thread skips the core.
  std::lock_guard lock(core_->source_mu);
}

void Sink::set_paused(bool p) {
  core_->paused.store(p);
  // Pausing needs no wake, since the thread checks the flag each round, but resuming may find it
  // asleep.
  if (!p)
    if (auto s = stream_.lock()) s->wake();
}

Status Sink::try_seek(double sink_time, std::chrono::milliseconds limit) {
  if (core_->ended.load()) return fail("source finished");
  std::unique_lock lock(core_->source_mu, std::defer_lock);
  if (!lock.try_lock_for(limit)) return fail("seek timed out");
  if (!core_->source_) return fail("source finished");
  // Sink time runs at the device's pace, so 10 s at speed 1.5 is 15 s into the source.
  auto r = core_->source_->seek(sink_time * core_->speed.load());
  if (!r) return r;
  // The converter still holds samples from before the seek, which would be heard at the new place.
  core_->drop_converter();
  core_->position.store(sink_time);
  // A pull may have reached the end while this call waited for the lock.
  core_->ended.store(false);
  // Released before waking, because the output thread only tries this lock and would leave the
  // sink silent for a period.
  lock.unlock();
  if (auto s = stream_.lock()) s->wake();
  return {};
}

}  // namespace zevo::core::audio
