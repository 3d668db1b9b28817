#pragma once
// A sink plays one FloatSource on an output stream, mixed with the stream's
// other sinks. The handle belongs to the audio worker; the output thread
// pulls samples through the shared SinkCore. Controls (pause, speed) are
// atomics; the source and the rate converter are guarded by the core's
// source lock, which a seek takes with a time limit.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/components/audio/output_device.h"
#include "core/components/audio/source.h"

extern "C" struct SwrContext;

namespace zevo::core::audio {

class OutputStream;

// A lock that can be waited for with a time limit, built on a plain mutex
// and a condition variable (std::timed_mutex's timed wait goes through a
// call that thread checkers do not follow). Meets TimedLockable.
class SourceLock {
 public:
  void lock() {
    std::unique_lock l(mu_);
    cv_.wait(l, [&] { return !held_; });
    held_ = true;
  }
  bool try_lock() {
    std::lock_guard l(mu_);
    if (held_) return false;
    held_ = true;
    return true;
  }
  template <class Rep, class Period>
  bool try_lock_for(const std::chrono::duration<Rep, Period>& limit) {
    std::unique_lock l(mu_);
    if (!cv_.wait_for(l, limit, [&] { return !held_; })) return false;
    held_ = true;
    return true;
  }
  void unlock() {
    {
      std::lock_guard l(mu_);
      held_ = false;
    }
    cv_.notify_all();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool held_ = false;  // guarded by mu_
};

class SinkCore {
 public:
  explicit SinkCore(std::unique_ptr<FloatSource> source) : source_(std::move(source)) {}
  ~SinkCore();

  std::atomic<bool> paused{false};
  std::atomic<float> speed{1.0f};
  std::atomic<bool> ended{false};     // the source has no more samples
  std::atomic<bool> detached{false};  // the handle is gone: never pull again
  std::atomic<double> position{0};    // seconds of playing time

  bool active() const { return !paused.load() && !ended.load() && !detached.load(); }

  // Output thread: adds up to `frames` frames into `mix` (device layout);
  // answers the frames produced. Caller holds source_mu.
  size_t pull_locked(float* mix, size_t frames, const DeviceConfig& dev);

  SourceLock source_mu;  // guards everything below
  std::unique_ptr<FloatSource> source_;
  SwrContext* swr_ = nullptr;
  int swr_key_[4] = {0, 0, 0, 0};  // in rate, out rate, channels, flushed
  std::vector<float> src_buf_, mapped_, out_buf_;

 private:
  bool convert_ready(uint32_t in_rate, const DeviceConfig& dev);
  void drop_converter();
  friend class Sink;
};

class Sink {
 public:
  Sink(std::shared_ptr<SinkCore> core, std::weak_ptr<OutputStream> stream)
      : core_(std::move(core)), stream_(std::move(stream)) {}
  // Detaches: once it returns, the output thread no longer pulls this sink.
  ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  void set_paused(bool p);
  bool is_paused() const { return core_->paused.load(); }
  void set_speed(float s) { core_->speed.store(s); }
  float speed() const { return core_->speed.load(); }
  // Playing time in seconds since the start or the last successful seek.
  double position() const { return core_->position.load(); }
  // Sources still queued: 1 until the source has ended, then 0.
  size_t queued() const { return core_->ended.load() ? 0 : 1; }
  // Seeks the source to `sink_time` × speed. Waits at most `limit` for the
  // output thread to let go of the source; an ended source answers at once.
  Status try_seek(double sink_time, std::chrono::milliseconds limit);

 private:
  std::shared_ptr<SinkCore> core_;
  std::weak_ptr<OutputStream> stream_;
};

}  // namespace zevo::core::audio
