/*
 * Runs timer callbacks either from GLib timeouts or from a map of deadlines that a test steps
 * through. clock() picks between the two through one global pointer, which ClockOverride swaps and
 * puts back. Both kinds remove a timer from their books before calling it, so a callback may
 * schedule or cancel freely, its own id included.
 */
#include "toolkit/async/clock.h"

#include <glib.h>

#include <exception>

#include "toolkit/async/main_context.h"

namespace zevo::kit {
namespace {
Clock* g_override = nullptr;  // main thread only

// Exceptions stop here because they must not unwind through GLib's C frames.
void run_guarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    g_warning("kit: timer callback threw: %s", e.what());
  } catch (...) {
    g_warning("kit: timer callback threw a non-standard exception");
  }
}
}  // namespace

Clock& clock() {
  // Never destroyed: objects with static lifetime may still cancel their
  // timers while the process exits.
  static RealClock* real = new RealClock;
  return g_override ? *g_override : *real;
}

// Overrides nest, and so must end in the reverse order of their creation.
ClockOverride::ClockOverride(Clock& c) : previous_(g_override) { g_override = &c; }
ClockOverride::~ClockOverride() { g_override = previous_; }

struct RealClock::Pending {
  RealClock* owner;
  TimerId id;
  GSource* source;
  std::function<void()> fn;
};

RealClock::~RealClock() {
  // Destroying a source frees its Pending through the destroy notify, so the
  // source is read first.
  auto pending = std::move(pending_);
  // Freeing a callback can run destructors that call cancel(); they find pending_ already emptied
  // and do nothing.
  for (auto& [id, p] : pending) {
    GSource* s = p->source;
    g_source_destroy(s);
    g_source_unref(s);
  }
}

Duration RealClock::now() const { return std::chrono::microseconds(g_get_monotonic_time()); }

Clock::TimerId RealClock::schedule(Duration delay, std::function<void()> fn) {
  // Rounds up so that a timer does not fire early: 1.2 ms waits 2 ms.
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(delay).count();
  if (ms < 0) ms = 0;
  TimerId id = next_++;
  auto* p = new Pending{this, id, g_timeout_source_new(static_cast<guint>(ms)), std::move(fn)};
  g_source_set_callback(
      p->source,
      [](gpointer data) -> gboolean {
        auto* p = static_cast<Pending*>(data);
        // Takes the callback out of Pending, so it no longer depends on that record while it runs.
        auto fn = std::move(p->fn);
        p->owner->pending_.erase(p->id);
        g_source_unref(p->source);  // the context keeps it until we return
        run_guarded(fn);
        return G_SOURCE_REMOVE;
      },
      p, [](gpointer data) { delete static_cast<Pending*>(data); });
  g_source_attach(p->source, main_context());
  pending_[id] = p;
  return id;
}

void RealClock::cancel(TimerId id) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  GSource* s = it->second->source;
  pending_.erase(it);
  g_source_destroy(s);  // frees Pending through the destroy notify
  g_source_unref(s);
}

VirtualClock::~VirtualClock() {
  // The entry leaves both maps before its callback is destroyed, so a cancel() made by that
  // destruction sees them consistent.
  while (!timers_.empty()) {
    auto node = timers_.extract(timers_.begin());
    deadlines_.erase(node.key().id);
  }
}

Clock::TimerId VirtualClock::schedule(Duration delay, std::function<void()> fn) {
  if (delay < Duration::zero()) delay = Duration::zero();
  TimerId id = next_++;
  timers_.emplace(Key{now_ + delay, id}, std::move(fn));
  deadlines_[id] = now_ + delay;
  return id;
}

void VirtualClock::cancel(TimerId id) {
  auto it = deadlines_.find(id);
  if (it == deadlines_.end()) return;
  // The deadline is half of the key, which is why deadlines_ keeps it by id.
  timers_.erase(Key{it->second, id});
  deadlines_.erase(it);
}

void VirtualClock::settle() { drain_main_context(); }

void VirtualClock::advance(Duration by) {
  const Duration target = now_ + by;
  settle();
  // Looks up the earliest timer afresh each round, so timers added meanwhile fire too if due: from
  // 0, advance(100ms) with a 30 ms timer that reschedules itself fires at 30, 60 and 90, then ends
  // at 100.
  while (!timers_.empty() && timers_.begin()->first.deadline <= target) {
    auto node = timers_.extract(timers_.begin());
    deadlines_.erase(node.key().id);
    // Set before the callback runs, so delays it schedules count from this deadline and not from
    // the target.
    now_ = node.key().deadline;
    run_guarded(node.mapped());
    settle();
  }
  now_ = target;
  settle();
}

}  // namespace zevo::kit
