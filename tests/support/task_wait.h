#pragma once
// Running a UI task to its end in a test that owns the default main context
// while loopback servers answer it.

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/main_loop.h"
#include "toolkit/async/task.h"

namespace zevo::test {

// Starts `task` and dispatches the main context until it has finished, then
// hands over its result. A task still running after `timeout_ms` fails the
// test and is waited for without a limit, so its result still arrives.
template <class T>
T finish_task(kit::Task<T> task, int timeout_ms = 15000) {
  kit::Future<T> f = kit::start(std::move(task));
  EXPECT_TRUE(pump_until([&] { return f.ready(); }, timeout_ms)) << "the task did not finish in time";
  return kit::block_on([](kit::Future<T> fut) -> kit::Task<T> { co_return co_await std::move(fut); }(std::move(f)));
}

}  // namespace zevo::test
