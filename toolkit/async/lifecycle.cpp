/*
 * Turns window and session facts into one lifecycle state and reports each state entered to
 * observers. set_state and notify_detached both go through enter, which stores the state before
 * calling anyone, so state() read inside a callback agrees with its argument.
 */
#include "toolkit/async/lifecycle.h"

namespace zevo::kit {

std::string_view to_string(AppLifecycleState s) {
  switch (s) {
    case AppLifecycleState::resumed: return "resumed";
    case AppLifecycleState::inactive: return "inactive";
    case AppLifecycleState::hidden: return "hidden";
    case AppLifecycleState::paused: return "paused";
    case AppLifecycleState::detached: return "detached";
  }
  return "unknown";
}

AppLifecycleState lifecycle_state_for(const WindowFacts& f) {
  // The lock is tested first, so a locked session gives paused even while the window is visible
  // and focused.
  if (f.session_locked) return AppLifecycleState::paused;
  if (!f.visible || f.minimized) return AppLifecycleState::hidden;
  return f.focused ? AppLifecycleState::resumed : AppLifecycleState::inactive;
}

Lifecycle& Lifecycle::instance() {
  // Never destroyed: subscriptions held by other statics may end after it.
  static Lifecycle* lifecycle = new Lifecycle();
  return *lifecycle;
}

Subscription Lifecycle::observe(std::function<void(AppLifecycleState)> fn) {
  auto id = next_++;
  observers_.emplace(id, std::move(fn));
  // The instance lives for the whole process, so the pointer stays valid.
  return Subscription([this, id] { observers_.erase(id); });
}

void Lifecycle::set_state(AppLifecycleState target) {
  if (state_ == AppLifecycleState::detached || target == AppLifecycleState::detached) return;
  while (state_ != target) {
    auto cur = static_cast<int>(state_);
    // Relies on the declared order of the enumerators: resumed (0) to paused (3) enters 1, 2, then
    // 3.
    auto step = cur < static_cast<int>(target) ? cur + 1 : cur - 1;
    enter(static_cast<AppLifecycleState>(step));
  }
}

void Lifecycle::notify_detached() {
  if (state_ == AppLifecycleState::detached) return;
  enter(AppLifecycleState::detached);
}

void Lifecycle::enter(AppLifecycleState s) {
  state_ = s;
  // Observers added by a callback get ids from here up and wait for the next state.
  const auto last = next_;
  for (auto it = observers_.begin(); it != observers_.end();) {
    auto id = it->first;
    if (id >= last) break;
    auto fn = it->second;
    fn(s);
    it = observers_.upper_bound(id);
  }
}

void Lifecycle::reset_for_test() {
  // next_ keeps counting, so a Subscription from before the reset cannot erase a newer observer.
  observers_.clear();
  state_ = AppLifecycleState::resumed;
}

}  // namespace zevo::kit
