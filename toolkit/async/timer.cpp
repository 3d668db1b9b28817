/*
 * Builds one-shot and periodic timers on the current clock, with their data in a shared State. The
 * Timer owns the State and the scheduled lambda holds a weak pointer, so a callback arriving after
 * cancel does nothing. A periodic timer is a chain of single schedules.
 */
#include "toolkit/async/timer.h"

namespace zevo::kit {

Timer Timer::once(Duration delay, std::function<void()> fn) {
  Timer t;
  auto s = std::make_shared<State>();
  s->clock = &clock();
  s->active = true;
  s->once = std::move(fn);
  std::weak_ptr<State> weak = s;
  s->id = s->clock->schedule(delay, [weak] {
    auto s = weak.lock();
    if (!s || !s->active) return;
    // Cleared before fn runs, so a cancel from inside it does not touch an entry that already
    // fired.
    s->id = 0;
    s->active = false;
    s->ticks = 1;
    auto fn = std::move(s->once);
    if (fn) fn();
  });
  t.state_ = std::move(s);
  return t;
}

Timer Timer::periodic(Duration period, std::function<void(std::int64_t)> fn) {
  Timer t;
  auto s = std::make_shared<State>();
  s->clock = &clock();
  s->active = true;
  s->period = period > Duration::zero() ? period : Duration(1);
  s->start = s->clock->now();
  s->every = std::move(fn);
  arm_next(s);
  t.state_ = std::move(s);
  return t;
}

void Timer::arm_next(const std::shared_ptr<State>& s) {
  // With a 100ms period and two ticks done, the next is due at start + 300ms, however late this
  // runs.
  Duration next = s->start + s->period * (s->ticks + 1);
  std::weak_ptr<State> weak = s;
  s->id = s->clock->schedule(next - s->clock->now(), [weak] {
    auto s = weak.lock();
    if (!s || !s->active) return;
    s->id = 0;
    ++s->ticks;
    arm_next(s);  // first, so the callback may cancel it
    auto fn = s->every;  // a copy: the callback may destroy the Timer
    fn(s->ticks);
  });
}

void Timer::cancel() {
  if (!state_) return;
  if (state_->id) state_->clock->cancel(state_->id);
  state_->id = 0;
  state_->active = false;
  state_.reset();
}

}  // namespace zevo::kit
