#pragma once
// run_blocking: runs a blocking call on a thread of its own and answers on
// the main context. For library calls that only come in blocking form.

#include <malloc.h>

#include <exception>
#include <thread>
#include <type_traits>
#include <utility>

#include "toolkit/async/completer.h"

namespace zevo::kit {

// `fn` runs on a new thread and must not touch UI state; its value or
// exception arrives through the returned future.
template <class F, class T = std::invoke_result_t<F>>
Future<T> run_blocking(F fn) {
  Completer<T> done;
  Future<T> f = done.future();
  std::thread([fn = std::move(fn), done]() mutable {
    try {
      if constexpr (std::is_void_v<T>) {
        fn();
        done.complete();
      } else {
        done.complete(fn());
      }
    } catch (...) {
      done.fail(std::current_exception());
    }
  }).detach();
  return f;
}

// Frees `value` (a text of megabytes, a long playlist's document) on a
// thread of its own, and then hands what the allocator holds free back to
// the system. Freed on the main loop, glibc first merged every small block
// freed before it, which held the loop for up to ten milliseconds; and a
// freed block kept on one thread's arena stayed resident beside the next
// text, made on another.
template <class T>
void free_off_loop(T value) {
  std::thread([value = std::move(value)]() mutable {
    { T gone = std::move(value); }
    malloc_trim(0);
  }).detach();
}

}  // namespace zevo::kit
