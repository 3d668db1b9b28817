#pragma once
// SerialChain: tasks run one at a time in the order queued; a failing task
// does not stop the ones after it, and each caller still gets its own task's
// result or failure.

#include <functional>
#include <utility>

#include "toolkit/async/task.h"

namespace zevo::kit {

class SerialChain {
 public:
  SerialChain() {
    Completer<void> start;
    start.complete();
    tail_ = start.future();
  }

  // Queues `make` (called when its turn comes) and starts waiting at once.
  // Main thread only.
  template <class F>
  auto run(F make) {
    using T = typename std::invoke_result_t<F&>::value_type;
    return run_task<T>(std::function<Task<T>()>(std::move(make)));
  }

 private:
  template <class T>
  Future<T> run_task(std::function<Task<T>()> make) {
    Completer<void> mine;
    Future<void> previous = std::exchange(tail_, mine.future());
    return start(step<T>(std::move(previous), std::move(mine), std::move(make)));
  }

  template <class T>
  static Task<T> step(Future<void> previous, Completer<void> mine, std::function<Task<T>()> make) {
    try {
      co_await std::move(previous);
    } catch (...) {
      // The previous task failed or was abandoned: our turn all the same.
    }
    struct Release {
      Completer<void>& c;
      ~Release() { c.complete(); }
    } release{mine};
    co_return co_await make();
  }

  Future<void> tail_;
};

}  // namespace zevo::kit
