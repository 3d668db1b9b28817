#pragma once
// Waiting on the default GLib main context in tests: the thread that calls
// these owns that context for the time of the call.

#include <chrono>
#include <functional>

namespace zevo::test {

// Dispatches the default main context until `done` answers true (true) or
// `timeout_ms` passed (false). When nothing is pending it sleeps a
// millisecond instead of spinning, so work posted from other threads still
// lands within about a millisecond.
bool pump_until(const std::function<bool()>& done, int timeout_ms = 5000);
inline bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  return pump_until(done, int(limit.count()));
}

// Asks `done` every `every`, dispatching the default main context in
// between, until it answers true (true) or `limit` passed (false): for
// conditions that cost a tool run, a D-Bus call or a picture to ask.
bool poll_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::milliseconds every = std::chrono::milliseconds(50));

}  // namespace zevo::test
