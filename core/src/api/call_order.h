#pragma once
// The order in which the native API's calls came in. The dispatcher takes
// each call on the UI's thread, in the UI's order, but the pools run the
// bodies in any order: a body that must tell which of two calls came first
// (a load or stop of a deck, and a later one of the same deck that has
// already overtaken it) asks for its call's number.

#include <atomic>
#include <cstdint>

namespace zevo::core::api {

// A number later than every one taken before (from 1).
inline std::uint64_t take_call_order() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1) + 1;
}

inline thread_local std::uint64_t t_call_order = 0;  // 0: no call runs on this thread

// The dispatch number of the call this thread runs; outside a call, a new one.
inline std::uint64_t call_order() { return t_call_order ? t_call_order : take_call_order(); }

// Marks the thread as running the call of `order` for its lifetime.
class CallOrderScope {
 public:
  explicit CallOrderScope(std::uint64_t order) { t_call_order = order; }
  ~CallOrderScope() { t_call_order = 0; }
  CallOrderScope(const CallOrderScope&) = delete;
  CallOrderScope& operator=(const CallOrderScope&) = delete;
};

}  // namespace zevo::core::api
