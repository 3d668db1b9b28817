/*
 * Spaces out bursts of triggers: trigger either starts a run or sets pending_, and finished and
 * the trailing_ timer turn that mark into one later start, which uses the newest run_.
 * KeyedRefresh keeps one such object per key and sends surplus keys to shared_.
 */
#include "ui/service/realtime/coalesced_refresh.h"

#include "toolkit/async/clock.h"

namespace zevo::ui {

CoalescedRefresh::CoalescedRefresh(kit::TaskScope& scope, kit::Duration quiet)
    : scope_(scope), quiet_(quiet) {}

void CoalescedRefresh::trigger(Run run) {
  run_ = std::move(run);
  if (running_ || trailing_.active()) {
    pending_ = true;
    return;
  }
  const auto now = kit::clock().now();
  if (lastStart_ && now - *lastStart_ < quiet_) {
    pending_ = true;
    armTrailing();
    return;
  }
  start();
}

void CoalescedRefresh::triggerNow(std::function<void()> now) {
  trigger(Run([now = std::move(now)]() -> kit::Task<void> {
    now();
    co_return;
  }));
}

bool CoalescedRefresh::idle() const {
  return !running_ && !pending_ && !trailing_.active() &&
         (!lastStart_ || kit::clock().now() - *lastStart_ >= quiet_);
}

void CoalescedRefresh::reset() {
  ++generation_;
  running_ = false;
  pending_ = false;
  lastStart_.reset();
  trailing_.cancel();
}

void CoalescedRefresh::start() {
  pending_ = false;
  running_ = true;
  lastStart_ = kit::clock().now();
  const int g = generation_;
  scope_.spawn(
      [](CoalescedRefresh* self, std::weak_ptr<int> life, Run run, int g) -> kit::Task<void> {
        try {
          co_await run();
        } catch (...) {
        }
        // The run holds its own copies as parameters, so self is touched only after life_ proves
        // that the object still exists.
        if (life.lock()) self->finished(g);
      }(this, life_, run_, g));
}

void CoalescedRefresh::finished(int generation) {
  // A run spawned before reset carries an old number, so its end cannot clear running_ for a newer
  // run.
  if (generation != generation_) return;
  running_ = false;
  if (pending_) armTrailing();
}

// The marked run waits out the rest of the quiet period since the last start.
void CoalescedRefresh::armTrailing() {
  if (trailing_.active()) return;
  const auto since = kit::clock().now() - *lastStart_;
  // With a quiet second, a run that took 300 ms leaves 700 ms to wait; one that took 1.5 s leaves
  // none.
  const auto wait = since >= quiet_ ? kit::Duration::zero() : quiet_ - since;
  trailing_ = kit::Timer::once(wait, [this] {
    if (pending_ && !running_) start();
  });
}

bool KeyedRefresh::busy() const {
  if (shared_.running() || shared_.pending()) return true;
  for (const auto& [key, refresh] : byKey_)
    if (refresh->running() || refresh->pending()) return true;
  return false;
}

void KeyedRefresh::reset() {
  byKey_.clear();
  shared_.reset();
}

void KeyedRefresh::trigger(const std::string& key, CoalescedRefresh::Run run) {
  auto it = byKey_.find(key);
  if (it == byKey_.end()) {
    // Only idle entries are dropped; erasing one in its quiet period would lose lastStart_ and let
    // that key run again at once.
    if (byKey_.size() >= kKeysFollowed)
      std::erase_if(byKey_, [](const auto& entry) { return entry.second->idle(); });
    if (byKey_.size() >= kKeysFollowed) {
      shared_.trigger(overflow_);
      return;
    }
    it = byKey_.emplace(key, std::make_unique<CoalescedRefresh>(scope_)).first;
  }
  it->second->trigger(std::move(run));
}

}  // namespace zevo::ui
