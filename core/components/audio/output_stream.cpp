/*
 * Runs the thread that turns many float sinks into one stream of S16 periods for a device. Each
 * round drops detached sinks, sleeps until one is active, copies the list, mixes with the list
 * lock released, converts and writes. The list and the stop flag are guarded by mu_, while each
 * source has its own lock, so a slow seek does not block the round. A failed write ends mixing for
 * good, and the thread then only waits for the destructor.
 */
#include "core/components/audio/output_stream.h"

#include <pthread.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace zevo::core::audio {

namespace {
constexpr size_t kPeriodFrames = 1024;

int16_t to_s16(float x) {
  // Full scale is asymmetric: 1.0 scales to 32768 and is clamped to 32767, while -1.0 fits exactly
  // as -32768.
  float v = std::nearbyint(x * 32768.0f);
  return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

// The mix as S16, eight samples at a time where SSE2 is there: clamping
// before the conversion and rounding in the current (nearest) mode give
// to_s16's values; the scalar form called libm's nearbyintf per sample, the
// most costly step of the whole output thread.
void to_s16_block(const float* in, int16_t* out, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128 scale = _mm_set1_ps(32768.0f);
  const __m128 lo = _mm_set1_ps(-32768.0f), hi = _mm_set1_ps(32767.0f);
  for (; i + 8 <= n; i += 8) {
    __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i), scale), lo), hi);
    __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(in + i + 4), scale), lo), hi);
    __m128i packed = _mm_packs_epi32(_mm_cvtps_epi32(a), _mm_cvtps_epi32(b));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
  }
#endif
  // Finishes the last n % 8 samples, or the whole block without SSE2.
  for (; i < n; ++i) out[i] = to_s16(in[i]);
}
}  // namespace

OutputStream::OutputStream(std::unique_ptr<PcmDevice> device, Pacing pacing)
    : device_(std::move(device)),
      name_(device_->name()),
      cfg_(device_->config()),
      pacing_(pacing) {}

std::shared_ptr<OutputStream> OutputStream::start(std::unique_ptr<PcmDevice> device,
                                                  Pacing pacing) {
  std::shared_ptr<OutputStream> s(new OutputStream(std::move(device), pacing));
  // The thread gets a raw pointer because a shared one would keep the stream alive for ever; the
  // destructor's join keeps the pointer valid.
  s->thread_ = std::thread([raw = s.get()] { raw->run(); });
  return s;
}

OutputStream::~OutputStream() {
  {
    std::lock_guard lock(mu_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

// Sink flags change without mu_. Passing through the lock puts the notification either before the
// thread tests its condition or after it sleeps, so the wake-up is not lost.
void OutputStream::wake() {
  { std::lock_guard lock(mu_); }
  cv_.notify_all();
}

Result<std::unique_ptr<Sink>> OutputStream::create_sink(std::unique_ptr<FloatSource> source,
                                                        Start start) {
  if (lost_.load()) return fail("NoDevice");
  auto core = std::make_shared<SinkCore>(std::move(source));
  // Set before the core enters the list, so a sink created paused is never pulled first.
  core->paused.store(start == Start::Paused);
  {
    std::lock_guard lock(mu_);
    sinks_.push_back(core);
  }
  cv_.notify_all();
  return std::make_unique<Sink>(std::move(core), weak_from_this());
}

bool OutputStream::any_active_locked() const {
  return std::any_of(sinks_.begin(), sinks_.end(), [](auto& s) { return s->active(); });
}

void OutputStream::run() {
  pthread_setname_np(pthread_self(), "zevo-audio-out");
#if defined(__SSE2__)
  // Decaying filter states must not fall into slow subnormal arithmetic.
  _mm_setcsr(_mm_getcsr() | 0x8040);  // flush to zero, denormals are zero
#endif
  const uint32_t ch = std::max<uint32_t>(cfg_.channels, 1);
  const double rate = cfg_.rate > 0 ? cfg_.rate : 44100;
  const double queue_sec = cfg_.buffer_frames / rate;
  std::vector<float> mix(kPeriodFrames * ch);
  std::vector<int16_t> out(kPeriodFrames * ch);
  std::vector<std::shared_ptr<SinkCore>> active;
  bool running = false;
  auto t0 = std::chrono::steady_clock::now();
  uint64_t written = 0;
  for (;;) {
    loops_.fetch_add(1);
    {
      std::unique_lock lock(mu_);
      std::erase_if(sinks_, [](auto& s) { return s->detached.load(); });
      if (!stop_ && !any_active_locked() && running) {
        // The device call may take long, so other threads can add sinks or wake the stream
        // meanwhile; the wait below tests the state again.
        lock.unlock();
        device_->idle();
        running = false;
        lock.lock();
      }
      cv_.wait(lock, [&] {
        std::erase_if(sinks_, [](auto& s) { return s->detached.load(); });
        return stop_ || any_active_locked();
      });
      if (stop_) return;
      // The copied pointers keep the cores alive while mixing runs without mu_.
      active.assign(sinks_.begin(), sinks_.end());
    }
    if (!running) {
      running = true;
      // Pacing restarts after a sleep; otherwise the idle time would count as elapsed and let the
      // thread run far ahead.
      t0 = std::chrono::steady_clock::now();
      written = 0;
    }
    std::fill(mix.begin(), mix.end(), 0.0f);
    for (auto& s : active) {
      // A sink whose source is being sought is silent for this period rather
      // than holding up the other sinks.
      std::unique_lock lock(s->source_mu, std::try_to_lock);
      if (!lock.owns_lock() || !s->active()) continue;
      size_t n = s->pull_locked(mix.data(), kPeriodFrames, cfg_);
      // Counts device frames, so the position is in sink time whatever the speed; a skipped sink's
      // position stands still.
      s->position.store(s->position.load() + static_cast<double>(n) / rate);
    }
    active.clear();
    to_s16_block(mix.data(), out.data(), mix.size());
    // A full period goes out even when the sinks gave less; the rest is the zeros filled in above.
    PcmWrite w = device_->write(out.data(), kPeriodFrames);
    if (w.outcome != PcmWrite::Outcome::Ok) {
      lost_.store(true);
      std::fprintf(stderr, "audio: output device %s lost: %s\n", name_.c_str(), w.error.c_str());
      std::unique_lock lock(mu_);
      cv_.wait(lock, [&] { return stop_; });
      return;
    }
    written += kPeriodFrames;
    if (pacing_ == Pacing::RealTime) {
      // Stay at most one device queue ahead of the wall clock.
      double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      double ahead = static_cast<double>(written) / rate - elapsed;
      // At 44100 Hz with a 4410-frame queue the limit is 0.12 s. Five quick periods (0.116 s)
      // pass, and the sixth (0.139 s) waits about 0.039 s, unless stopping cuts it short.
      if (ahead > queue_sec + 0.02) {
        std::unique_lock lock(mu_);
        cv_.wait_for(lock, std::chrono::duration<double>(ahead - queue_sec), [&] { return stop_; });
      }
    }
  }
}

}  // namespace zevo::core::audio
