#pragma once
// One shared clock for decorative animations. It ticks on display frames in
// the smooth quality, on a coarse periodic timer in the reduced quality
// (160 ms, 85 ms while a fast subscriber exists), and not at all when
// animations are off or paused, so idle decorations cost nothing. A tick
// carries only `dt` (seconds, clamped) and `time` (their sum), read from the
// clock inside the callback. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/async/timer.h"
#include "toolkit/ui/scheduler/frame_scheduler.h"

namespace zevo::kit {

// Declaration order fixes the stored index.
enum class AnimationQuality { smooth, reduced, off };
enum class AnimPausePolicy { unfocused, minimized, never };

// Stored forms: trimmed member names; anything else is the default.
AnimationQuality parseAnimationQuality(std::string_view stored);
AnimPausePolicy parseAnimPausePolicy(std::string_view stored);
const char* toString(AnimationQuality q);
const char* toString(AnimPausePolicy p);

// What the pause policy needs to know of the window.
struct WindowActivity {
  bool hiddenToTray = false;
  bool minimized = false;
  bool focused = true;
};
bool animationsAllowed(AnimPausePolicy policy, const WindowActivity& w);

class AnimationClock {
 public:
  // Subscribers are identified by an owner pointer (the view state that
  // subscribes); one owner holds one callback.
  using Owner = const void*;

  explicit AnimationClock(FrameScheduler* scheduler = nullptr) : scheduler_(scheduler) {}
  ~AnimationClock();
  AnimationClock(const AnimationClock&) = delete;
  AnimationClock& operator=(const AnimationClock&) = delete;

  // The process-wide clock, created on first use.
  static AnimationClock& instance();
  // The scheduler frame mode asks for frames from (the UI root's).
  void setScheduler(FrameScheduler* scheduler);
  // While set (headless test runs of whole screens) subscribing does nothing.
  void setTestBinding(bool on) { testBinding_ = on; }

  void configure(AnimationQuality q);
  void subscribe(Owner owner, std::function<void()> callback, bool fast = false);
  void unsubscribe(Owner owner);
  void setPaused(bool paused);

  double dt() const { return dt_; }
  double time() const { return time_; }
  bool paused() const { return paused_; }
  bool disabled() const { return disabled_; }
  bool frameMode() const { return frameMode_; }
  // The interval the periodic timer runs with, if it runs.
  std::optional<Duration> timerInterval() const { return timer_.active() ? timerInterval_ : std::nullopt; }
  bool framePending() const { return framePending_; }

  // Driven by the scheduler and the timer; public for tests.
  void frameTick(FrameTime timestamp);
  void timerTick();

 private:
  using Entry = std::pair<Owner, std::function<void()>>;
  void reschedule();
  void requestFrame();
  void notify();
  bool hasSubscribers() const { return !normal_.empty() || !fast_.empty(); }
  bool contains(Owner o) const;
  void cancelTimer();

  FrameScheduler* scheduler_;
  Duration normalInterval_{0}, fastInterval_{0};
  std::vector<Entry> normal_, fast_;  // insertion order
  Timer timer_;
  std::optional<Duration> timerInterval_;
  std::optional<Duration> lastTick_;
  std::optional<FrameTime> lastFrame_;
  FrameScheduler::CallbackId frameRequest_ = 0;
  bool frameMode_ = true;
  bool framePending_ = false;
  bool paused_ = false;
  bool disabled_ = false;
  bool testBinding_ = false;
  double dt_ = 1.0 / 120;
  double time_ = 0;
};

}  // namespace zevo::kit
