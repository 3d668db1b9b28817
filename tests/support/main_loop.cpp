/*
 * Waits by running the default GLib context in the calling thread; the condition is asked before
 * the deadline, so one already true succeeds even with a zero limit.
 */
#include "tests/support/main_loop.h"

#include <glib.h>

namespace zevo::test {

bool pump_until(const std::function<bool()>& done, int timeout_ms) {
  const gint64 deadline = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds every) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    // This predicate is never true, which makes the call a pause that keeps dispatching.
    pump_until([] { return false; }, int(every.count()));
  }
  return true;
}

}  // namespace zevo::test
