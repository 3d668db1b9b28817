#pragma once
// One clock for every timer of the UI. The real clock is GLib timeouts on the
// main context; VirtualClock drives the same code in tests without real time.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace zevo::kit {

using Duration = std::chrono::nanoseconds;
using std::chrono_literals::operator""ms;
using std::chrono_literals::operator""s;

class Clock {
 public:
  using TimerId = std::uint64_t;  // 0 is never a valid id
  virtual ~Clock() = default;

  // Monotonic time since an arbitrary origin.
  virtual Duration now() const = 0;
  // Runs `fn` once on the main context after `delay` (negative counts as 0).
  // Main thread only, like the callbacks.
  virtual TimerId schedule(Duration delay, std::function<void()> fn) = 0;
  // Forgets a timer that has not fired; unknown ids are ignored.
  virtual void cancel(TimerId id) = 0;
};

// The clock in use: the one installed with ClockOverride, else the real one.
Clock& clock();

// Installs another clock (a VirtualClock in tests) for its lifetime.
class ClockOverride {
 public:
  explicit ClockOverride(Clock& c);
  ~ClockOverride();
  ClockOverride(const ClockOverride&) = delete;
  ClockOverride& operator=(const ClockOverride&) = delete;

 private:
  Clock* previous_;
};

// GLib timeouts on main_context(), millisecond resolution.
class RealClock final : public Clock {
 public:
  ~RealClock() override;
  Duration now() const override;
  TimerId schedule(Duration delay, std::function<void()> fn) override;
  void cancel(TimerId id) override;

 private:
  struct Pending;
  std::map<TimerId, Pending*> pending_;
  TimerId next_ = 1;
};

// Time moves only when the test says so. advance() fires due timers in
// deadline order (ties in scheduling order), and after each one runs what was
// posted to the main context, so coroutines resumed by a timer (or by a
// completion it caused) run before the next timer fires.
class VirtualClock final : public Clock {
 public:
  VirtualClock() = default;
  VirtualClock(const VirtualClock&) = delete;
  VirtualClock& operator=(const VirtualClock&) = delete;
  // Drops the timers still pending, one at a time: a dropped delay releases
  // the chain that waits on it, whose frames may cancel other timers here.
  ~VirtualClock() override;
  Duration now() const override { return now_; }
  TimerId schedule(Duration delay, std::function<void()> fn) override;
  void cancel(TimerId id) override;

  void advance(Duration by);
  // Runs work already posted to the main context, without moving time.
  void settle();
  std::size_t pending() const { return timers_.size(); }

 private:
  struct Key {
    Duration deadline;
    TimerId id;
    bool operator<(const Key& o) const {
      return deadline != o.deadline ? deadline < o.deadline : id < o.id;
    }
  };
  Duration now_{0};
  TimerId next_ = 1;
  std::map<Key, std::function<void()>> timers_;
  std::map<TimerId, Duration> deadlines_;
};

}  // namespace zevo::kit
