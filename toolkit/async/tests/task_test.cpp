/*
 * Checks coroutine tasks, the Completer and Future pair and TaskScope on a main context made for
 * each test. Settling a future only queues the waiter's resumption, so tests look at their flags
 * before and after drain_main_context. block_on drives a task to its result or rethrows its
 * exception, while spawn runs a body up to its first suspension.
 */
#include "toolkit/async/task.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

namespace zevo::kit {
namespace {

// Each test gets its own main context, so nothing leaks between tests.
class TaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    context_ = g_main_context_new();
    set_main_context(context_);
  }
  void TearDown() override {
    // Resumptions still queued must run while the context is installed and alive, so draining
    // comes first.
    drain_main_context();
    set_main_context(nullptr);
    g_main_context_unref(context_);
  }
  GMainContext* context_ = nullptr;
};

Task<int> answer(int v) { co_return v; }

Task<int> doubled(int v) { co_return 2 * co_await answer(v); }

Task<int> failing() {
  throw std::runtime_error("no luck");
  // Never reached, but the co_return makes this a coroutine: the exception is stored in the task
  // and surfaces where it is awaited.
  co_return 0;
}

Task<std::string> recover() {
  try {
    co_await failing();
  } catch (const std::runtime_error& e) {
    co_return std::string("caught: ") + e.what();
  }
  co_return "not reached";
}

TEST_F(TaskTest, AwaitsNestedTasksAndPropagatesExceptions) {
  EXPECT_EQ(block_on(doubled(21)), 42);
  EXPECT_EQ(block_on(recover()), "caught: no luck");
  EXPECT_THROW(block_on(failing()), std::runtime_error);
}

TEST_F(TaskTest, CompletionFromAnotherThreadResumesOnTheMainThread) {
  Completer<int> done;
  std::thread::id resumed_on;
  bool finished = false;
  auto waiter = [&](Future<int> f) -> Task<void> {
    int v = co_await std::move(f);
    resumed_on = std::this_thread::get_id();
    finished = v == 7;
  };
  // Declared after waiter, so destroyed before it: a suspended body reaches its captures through
  // the lambda object, which must outlast the frame.
  TaskScope scope;
  scope.spawn(waiter(done.future()));
  std::thread worker([done] { done.complete(7); });
  worker.join();
  // Settled on the worker, but nothing ran there: the resumption is queued.
  EXPECT_FALSE(finished);
  drain_main_context();
  EXPECT_TRUE(finished);
  EXPECT_EQ(resumed_on, std::this_thread::get_id());
}

TEST_F(TaskTest, CompletionOnTheMainThreadIsNotInline) {
  Completer<void> done;
  bool finished = false;
  auto waiter = [&](Future<void> f) -> Task<void> {
    co_await std::move(f);
    finished = true;
  };
  TaskScope scope;
  scope.spawn(waiter(done.future()));
  done.complete();
  EXPECT_FALSE(finished);
  drain_main_context();
  EXPECT_TRUE(finished);
}

struct Flag {
  bool* destroyed;
  ~Flag() { *destroyed = true; }
};

TEST_F(TaskTest, CancelledScopeNeverResumesAndFreesTheFrame) {
  Completer<int> done;
  bool resumed = false;
  bool local_destroyed = false;
  auto waiter = [&](Future<int> f) -> Task<void> {
    Flag flag{&local_destroyed};
    co_await std::move(f);
    resumed = true;
  };
  {
    TaskScope scope;
    scope.spawn(waiter(done.future()));
    // The body is suspended on the future here; leaving the block destroys the scope and the frame
    // with its Flag.
    EXPECT_EQ(scope.active(), 1u);
  }
  EXPECT_TRUE(local_destroyed);
  // Completing still returns true although the waiter is gone: it reports the settlement, not a
  // delivery.
  std::thread worker([done] { EXPECT_TRUE(done.complete(1)); });
  worker.join();
  drain_main_context();
  EXPECT_FALSE(resumed);
}

TEST_F(TaskTest, CancelFromInsideStopsAtTheNextSuspension) {
  TaskScope scope;
  Completer<void> gate;
  int steps = 0;
  auto body = [&](Future<void> f) -> Task<void> {
    ++steps;
    // The body is running, so it carries on to the co_await and ends there. The gate's completion
    // does not bring it back, and steps stays 1.
    scope.cancel();
    co_await std::move(f);
    ++steps;
  };
  scope.spawn(body(gate.future()));
  gate.complete();
  drain_main_context();
  EXPECT_EQ(steps, 1);
}

TEST_F(TaskTest, AbandonedCompleterFailsTheWaiter) {
  Future<int> f;
  {
    Completer<int> c;
    // The completer dies unsettled at the end of this block, which turns the later co_await into a
    // BrokenPromise.
    f = c.future();
  }
  auto take = [](Future<int> f) -> Task<int> { co_return co_await std::move(f); };
  EXPECT_THROW(block_on(take(std::move(f))), BrokenPromise);
}

TEST_F(TaskTest, FirstSettlementWins) {
  Completer<int> c;
  Future<int> f = c.future();
  EXPECT_TRUE(c.complete(1));
  EXPECT_FALSE(c.complete(2));
  EXPECT_FALSE(c.fail(std::runtime_error("late")));
  auto take = [](Future<int> f) -> Task<int> { co_return co_await std::move(f); };
  EXPECT_EQ(block_on(take(std::move(f))), 1);
}

TEST_F(TaskTest, StartTurnsATaskIntoAFuture) {
  Completer<int> inner;
  auto wait_inner = [](Future<int> f) -> Task<int> { co_return 1 + co_await std::move(f); };
  // The task waits on inner, so outer is not ready yet; completing inner with 41 makes it 42.
  Future<int> outer = start(wait_inner(inner.future()));
  EXPECT_FALSE(outer.ready());
  inner.complete(41);
  auto take = [](Future<int> f) -> Task<int> { co_return co_await std::move(f); };
  EXPECT_EQ(block_on(take(std::move(outer))), 42);
}

}  // namespace
}  // namespace zevo::kit
