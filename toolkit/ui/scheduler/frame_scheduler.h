#pragma once
// Frame callbacks and tickers. The host calls beginFrame() with the frame
// clock's time on each display frame; animations ask for the next frame with
// scheduleFrame(). Nothing is scheduled while nothing animates. Tests call
// beginFrame() with virtual times. Main thread only.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>

namespace zevo::kit {

using FrameTime = std::chrono::microseconds;

class FrameScheduler {
 public:
  using CallbackId = std::uint64_t;
  using Callback = std::function<void(FrameTime)>;

  // Runs `fn` once at the start of the next frame.
  CallbackId scheduleFrameCallback(Callback fn);
  void cancelFrameCallback(CallbackId id);
  bool hasScheduledFrame() const { return !callbacks_.empty(); }

  // Runs the callbacks due for this frame (those scheduled during the pass
  // wait for the next one).
  void beginFrame(FrameTime timestamp);
  FrameTime lastFrameTime() const { return last_; }

  // Set by the host: called when the first callback of a frame is scheduled.
  void setOnNeedsFrame(std::function<void()> fn) { onNeedsFrame_ = std::move(fn); }

 private:
  std::map<CallbackId, Callback> callbacks_;
  CallbackId next_ = 1;
  FrameTime last_{0};
  std::function<void()> onNeedsFrame_;
};

// Calls its callback once per frame with the time since start() while active
// and not muted (a muted ticker keeps its start time but skips frames: the
// subtree's animations are paused, e.g. an off-screen route).
class Ticker {
 public:
  using Tick = std::function<void(FrameTime elapsed)>;
  Ticker(FrameScheduler& scheduler, Tick tick) : scheduler_(&scheduler), tick_(std::move(tick)) {}
  ~Ticker() { stop(); }
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  void start();
  void stop();
  bool isActive() const { return active_; }
  void setMuted(bool muted);
  bool muted() const { return muted_; }

 private:
  void schedule();
  void onFrame(FrameTime t);
  FrameScheduler* scheduler_;
  Tick tick_;
  bool active_ = false;
  bool muted_ = false;
  bool haveStart_ = false;
  FrameTime start_{0};
  FrameScheduler::CallbackId pending_ = 0;
};

}  // namespace zevo::kit
