/*
 * Exercises the task combinators, the serial chain and the per-key request sharing on a virtual
 * clock, so delays of seconds pass without real waiting. Each test builds lazy tasks from small
 * delay helpers, wraps them in capture() and spawns that on a TaskScope, which runs them to their
 * first suspension. Advancing the clock then drives the timers, and the test reads the result from
 * an Outcome. Outcomes are declared before the scope, so the scope destroys its suspended chains
 * while the memory they write to still exists.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "toolkit/async/combinators.h"
#include "toolkit/async/in_flight.h"
#include "toolkit/async/serial_chain.h"
#include "toolkit/async/tests/async_fixture.h"

namespace zevo::kit {
namespace {

using CombinatorsTest = test::VirtualTimeTest;

// A Task is lazy, so the delay begins when the task is first run, not when after() is called.
Task<int> after(Duration d, int v) {
  co_await delay(d);
  co_return v;
}

// `why` is taken by value so that the coroutine frame owns the text until the throw, long after
// the caller's argument is gone.
Task<int> fail_after(Duration d, std::string why) {
  co_await delay(d);
  throw std::runtime_error(why);
}

// Runs `task` on its own chain and hands out what it gave.
template <class T>
struct Outcome {
  // Empty until the task succeeds; it stays empty after a failure, when `error` holds the message
  // instead.
  std::optional<T> value;
  std::string error;
  bool done = false;
};

// The chain keeps the raw `out` pointer across suspensions, so the Outcome must outlive the scope
// it is spawned on.
template <class T>
Task<void> capture(Task<T> task, Outcome<T>* out) {
  try {
    out->value = co_await std::move(task);
  } catch (const std::exception& e) {
    out->error = e.what();
  }
  // Reached after a value and after a caught std::exception, but not when the chain is destroyed
  // while suspended.
  out->done = true;
}

// The tasks end in the order 2, 3, 1, yet the result must be {1, 2, 3}. Being done at 30ms, not at
// the 60ms sum, shows that the delays overlap.
TEST_F(CombinatorsTest, WhenAllKeepsTaskOrderAndWaitsForTheSlowest) {
  std::vector<Task<int>> tasks;
  tasks.push_back(after(30ms, 1));
  tasks.push_back(after(10ms, 2));
  tasks.push_back(after(20ms, 3));
  Outcome<std::vector<int>> out;
  TaskScope scope;
  scope.spawn(capture(when_all(std::move(tasks)), &out));
  clock_.advance(29ms);
  EXPECT_FALSE(out.done);
  clock_.advance(1ms);
  ASSERT_TRUE(out.done);
  EXPECT_EQ(*out.value, (std::vector<int>{1, 2, 3}));
}

// "third" fails at 10ms and "second" at 20ms; position in the vector decides which is rethrown,
// not time.
TEST_F(CombinatorsTest, WhenAllRethrowsTheFirstFailureInTaskOrder) {
  std::vector<Task<int>> tasks;
  tasks.push_back(after(5ms, 1));
  tasks.push_back(fail_after(20ms, "second"));
  tasks.push_back(fail_after(10ms, "third"));
  Outcome<std::vector<int>> out;
  TaskScope scope;
  scope.spawn(capture(when_all(std::move(tasks)), &out));
  clock_.advance(20ms);
  ASSERT_TRUE(out.done);
  EXPECT_FALSE(out.value);
  EXPECT_EQ(out.error, "second");
}

TEST_F(CombinatorsTest, FirstOfTakesTheEarliestAndCancelsTheRest) {
  bool slow_finished = false;
  // A lambda coroutine reaches its captures through the closure, so the closure is a named local
  // that outlives the scope.
  auto slow = [&]() -> Task<int> {
    co_await delay(100ms);
    slow_finished = true;
    co_return 1;
  };
  std::vector<Task<int>> tasks;
  tasks.push_back(slow());
  tasks.push_back(after(10ms, 2));
  Outcome<int> out;
  TaskScope scope;
  scope.spawn(capture(first_of(std::move(tasks)), &out));
  clock_.advance(10ms);
  ASSERT_TRUE(out.done);
  EXPECT_EQ(*out.value, 2);
  EXPECT_EQ(clock_.pending(), 0u);  // the slow one's timer went with it
  // Goes well past the slow task's 100ms mark to show that its body never continued.
  clock_.advance(1s);
  EXPECT_FALSE(slow_finished);
}

TEST_F(CombinatorsTest, TimeoutFailsAndDropsTheLateAnswer) {
  Completer<int> reply;
  Outcome<int> out;
  TaskScope scope;
  scope.spawn(capture(timeout(reply.future(), 12s), &out));
  clock_.advance(11999ms);
  EXPECT_FALSE(out.done);
  clock_.advance(1ms);
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.error, "timed out");
  // The core answers late, from its own thread: nothing resumes.
  std::thread late([reply] { reply.complete(5); });
  // Joining ensures that complete(5) has returned before the clock moves again.
  late.join();
  clock_.advance(1s);
  EXPECT_FALSE(out.value);
}

TEST_F(CombinatorsTest, TimeoutPassesAnAnswerInTime) {
  Outcome<int> out;
  TaskScope scope;
  scope.spawn(capture(timeout(after(5ms, 9), 6s), &out));
  clock_.advance(5ms);
  ASSERT_TRUE(out.done);
  EXPECT_EQ(*out.value, 9);
  EXPECT_EQ(clock_.pending(), 0u);  // the timeout's timer is gone
}

TEST_F(CombinatorsTest, SerialChainRunsInOrderAndSurvivesFailures) {
  SerialChain chain;
  std::vector<std::string> log;
  auto step = [&](std::string name, Duration d, bool fails) {
    // `name`, `d` and `fails` live in this closure, not in the coroutine frame, so the callable
    // must stay alive until its task ends.
    return [&log, name, d, fails]() -> Task<int> {
      log.push_back(name + " start");
      co_await delay(d);
      log.push_back(name + " end");
      if (fails) throw std::runtime_error(name + " failed");
      co_return static_cast<int>(name.size());
    };
  };
  Future<int> a = chain.run(step("a", 30ms, false));
  Future<int> b = chain.run(step("bb", 10ms, true));
  Future<int> c = chain.run(step("ccc", 10ms, false));
  Outcome<int> oa, ob, oc;
  // Turns a Future into the Task that capture() takes; the Future is a parameter, so the frame
  // owns it.
  auto wait = [](Future<int> f) -> Task<int> { co_return co_await std::move(f); };
  TaskScope scope;
  scope.spawn(capture(wait(std::move(a)), &oa));
  scope.spawn(capture(wait(std::move(b)), &ob));
  scope.spawn(capture(wait(std::move(c)), &oc));
  // Run one after another, the steps need 30 + 10 + 10 = 50ms.
  clock_.advance(1s);
  EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "bb start", "bb end", "ccc start",
                                           "ccc end"}));
  EXPECT_EQ(*oa.value, 1);
  EXPECT_EQ(ob.error, "bb failed");
  EXPECT_EQ(*oc.value, 3);
}

TEST_F(CombinatorsTest, InFlightSharesOneRequestPerKey) {
  InFlight<std::string, int> cache;
  int started = 0;
  auto load = [&](int v) {
    return [&started, v]() -> Task<int> {
      ++started;
      co_return co_await after(10ms, v);
    };
  };
  Future<int> first = cache.get("cover", load(1));
  Future<int> second = cache.get("cover", load(2));
  Future<int> other = cache.get("other", load(3));
  // Two loads for three calls: the second "cover" request never runs its own loader, so its waiter
  // later gets 1, not 2.
  EXPECT_EQ(started, 2);
  EXPECT_TRUE(cache.in_flight("cover"));
  Outcome<int> o1, o2, o3;
  auto wait = [](Future<int> f) -> Task<int> { co_return co_await std::move(f); };
  TaskScope scope;
  scope.spawn(capture(wait(std::move(first)), &o1));
  scope.spawn(capture(wait(std::move(second)), &o2));
  scope.spawn(capture(wait(std::move(other)), &o3));
  clock_.advance(10ms);
  EXPECT_EQ(*o1.value, 1);
  EXPECT_EQ(*o2.value, 1);
  EXPECT_EQ(*o3.value, 3);
  EXPECT_FALSE(cache.in_flight("cover"));
  // The earlier "cover" load has settled, so this call starts a new one and `started` goes from 2
  // to 3.
  Future<int> again = cache.get("cover", load(4));
  EXPECT_EQ(started, 3);
  clock_.advance(10ms);
}

}  // namespace
}  // namespace zevo::kit
