#pragma once
// Waiting on the default GLib main context in tests: the thread that calls
// these owns that context for the time of the call.

#include <functional>

namespace zevo::test {

// Dispatches the default main context until `done` answers true (true) or
// `timeout_ms` passed (false). When nothing is pending it sleeps a
// millisecond instead of spinning, so work posted from other threads still
// lands within about a millisecond.
bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000);

}  // namespace zevo::test
