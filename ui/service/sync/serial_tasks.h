#pragma once
// runSerially: one process-wide chain of asynchronous tasks. Account work
// (a session change, a sign-out reset, an owner check) runs through it so
// that none of it overlaps another; each task starts after the previous one
// ended, whatever its outcome, and its caller gets its own result. Main
// thread only.

#include <functional>

#include "toolkit/async/serial_chain.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

kit::SerialChain& serialTasks();

template <class F>
auto runSerially(F make) {
  return serialTasks().run(std::move(make));
}

// Completes once every task queued so far has ended.
kit::Task<void> serialTasksDrained();

}  // namespace zevo::ui
