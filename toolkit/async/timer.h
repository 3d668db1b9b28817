#pragma once
// One-shot and periodic timers, an awaitable delay and a debouncer, all on
// clock(). Main thread only.

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/async/clock.h"
#include "toolkit/async/completer.h"

namespace zevo::kit {

// Owns one scheduled callback; destroying or cancelling it stops the timer.
// The callback may destroy the Timer that runs it.
class Timer {
 public:
  Timer() = default;
  Timer(Timer&&) noexcept = default;
  Timer& operator=(Timer&& o) noexcept {
    if (this != &o) {
      cancel();
      state_ = std::move(o.state_);
    }
    return *this;
  }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer() { cancel(); }

  static Timer once(Duration delay, std::function<void()> fn);
  // Fires every `period` (at start + n·period, so slow callbacks do not make
  // it drift); `fn` gets the tick count, from 1.
  static Timer periodic(Duration period, std::function<void(std::int64_t)> fn);

  void cancel();
  bool active() const { return state_ && state_->active; }
  std::int64_t ticks() const { return state_ ? state_->ticks : 0; }

 private:
  struct State {
    Clock* clock = nullptr;
    Clock::TimerId id = 0;
    bool active = false;
    std::int64_t ticks = 0;
    Duration period{0};
    Duration start{0};
    std::function<void()> once;
    std::function<void(std::int64_t)> every;
  };
  static void arm_next(const std::shared_ptr<State>& s);
  std::shared_ptr<State> state_;
};

namespace detail {
// What a delay's awaiter and its timer share. The awaiter goes (its frame is
// destroyed) or the timer fires or is dropped unfired, whichever comes first.
struct Sleep {
  Clock* clock = nullptr;  // null once the timer is gone
  Clock::TimerId id = 0;
  std::optional<Waiter> waiter;  // empty once resumed, released or gone
};

// The timer's side, held by the callback the clock keeps.
struct SleepAlarm {
  std::shared_ptr<Sleep> sleep;
  explicit SleepAlarm(std::shared_ptr<Sleep> s) : sleep(std::move(s)) {}
  SleepAlarm(const SleepAlarm&) = delete;
  SleepAlarm& operator=(const SleepAlarm&) = delete;
  // Dropped before it fired while the awaiter still waits: the clock went
  // away (a test's clock, destroyed with its pending timers). Nothing will
  // resume the chain, so it is released instead of left suspended for good.
  ~SleepAlarm() {
    sleep->clock = nullptr;
    sleep->id = 0;
    if (auto w = std::exchange(sleep->waiter, std::nullopt)) w->release();
  }
  void ring() {
    sleep->clock = nullptr;
    sleep->id = 0;
    if (auto w = std::exchange(sleep->waiter, std::nullopt)) w->resume();
  }
};
}  // namespace detail

// co_await delay(250ms): resumes on the main context once the time passed. A
// destroyed (cancelled) waiter takes its timer with it; a clock destroyed
// with the timer still pending destroys the waiting chain.
class DelayAwaiter {
 public:
  explicit DelayAwaiter(Duration d) : delay_(d) {}
  DelayAwaiter(const DelayAwaiter&) = delete;
  DelayAwaiter& operator=(const DelayAwaiter&) = delete;
  ~DelayAwaiter() {
    if (!sleep_) return;
    sleep_->waiter.reset();  // this frame is going already
    if (sleep_->clock) sleep_->clock->cancel(sleep_->id);
  }
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    sleep_ = std::make_shared<detail::Sleep>();
    sleep_->waiter = detail::Waiter::of(h);
    Clock& c = clock();
    auto alarm = std::make_shared<detail::SleepAlarm>(sleep_);
    const Clock::TimerId id = c.schedule(delay_, [alarm] { alarm->ring(); });
    sleep_->clock = &c;
    sleep_->id = id;
  }
  void await_resume() const noexcept {}

 private:
  Duration delay_;
  std::shared_ptr<detail::Sleep> sleep_;
};

inline DelayAwaiter delay(Duration d) { return DelayAwaiter(d); }

// Runs the last action handed to call() once `wait` has passed without
// another call.
class Debouncer {
 public:
  explicit Debouncer(Duration wait) : wait_(wait) {}

  void call(std::function<void()> fn) {
    pending_ = std::move(fn);
    timer_ = Timer::once(wait_, [this] { fire(); });
  }
  // Runs a pending action now.
  void flush() {
    if (timer_.active()) {
      timer_.cancel();
      fire();
    }
  }
  void cancel() {
    timer_.cancel();
    pending_ = nullptr;
  }
  bool pending() const { return timer_.active(); }

 private:
  void fire() {
    auto fn = std::move(pending_);
    pending_ = nullptr;
    if (fn) fn();
  }
  Duration wait_;
  std::function<void()> pending_;
  Timer timer_;
};

// Elapsed time on clock(): monotonic, and virtual under a VirtualClock.
class Stopwatch {
 public:
  Stopwatch() : started_(clock().now()) {}
  static Stopwatch start_new() { return Stopwatch(); }

  Duration elapsed() const { return (running_ ? clock().now() - started_ : Duration{0}) + banked_; }
  std::int64_t elapsed_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed()).count();
  }
  bool running() const { return running_; }
  void stop() {
    if (!running_) return;
    banked_ += clock().now() - started_;
    running_ = false;
  }
  void start() {
    if (running_) return;
    started_ = clock().now();
    running_ = true;
  }
  void reset() {
    banked_ = Duration{0};
    started_ = clock().now();
  }

 private:
  Duration started_;
  Duration banked_{0};
  bool running_ = true;
};

}  // namespace zevo::kit
