/*
 * Exercises Runtime as a fixed number of workers plus a capped set of blocking threads, with
 * timers and a Boost.Asio context besides. Work goes in through spawn, spawn_blocking or
 * run_after, and the outcome of a spawned task comes back through a TaskHandle whose join yields
 * the value or an error. Where tasks must overlap or stay busy, a latch or an atomic flag holds
 * them, so the result does not hang on how fast the machine is.
 */
#include "core/components/shared/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <set>
#include <stdexcept>
#include <thread>

#include <boost/asio/post.hpp>

#include "core/components/shared/runtime_asio.h"

namespace zevo::core {
namespace {

using namespace std::chrono_literals;

TEST(Runtime, CoreRuntimeIsOneWithFourWorkers) {
  Runtime& rt = core_runtime();
  EXPECT_EQ(&rt, &core_runtime());
  EXPECT_EQ(rt.worker_threads(), 4);
  EXPECT_LE(rt.blocking_threads(), 8);
}

TEST(Runtime, SpawnRunsOnWorkersAndJoinsValues) {
  Runtime rt(4, 8);
  auto caller = std::this_thread::get_id();
  // The task returns 42 only if it ran off the calling thread, so the value proves both the join
  // and the thread switch.
  auto h = rt.spawn([caller] { return std::this_thread::get_id() != caller ? 42 : -1; });
  auto v = h.join();
  ASSERT_TRUE(v);
  EXPECT_EQ(*v, 42);

  auto r = rt.spawn([]() -> Result<std::string> { return fail("no luck"); });
  auto joined = r.join();  // a Result-returning task joins to that Result
  ASSERT_FALSE(joined);
  EXPECT_EQ(joined.error().display(), "no luck");

  auto st = rt.spawn([]() -> Status { return {}; });
  EXPECT_TRUE(st.join());
}

TEST(Runtime, WorkersAreExactlyFour) {
  Runtime rt(4, 8);
  std::mutex m;
  std::set<std::thread::id> ids;
  std::latch all(4);
  std::vector<TaskHandle<void>> hs;
  for (int i = 0; i < 4; ++i)
    hs.push_back(rt.spawn([&] {
      {
        std::lock_guard lock(m);
        ids.insert(std::this_thread::get_id());
      }
      all.arrive_and_wait();  // four at once only if there are four workers
    }));
  for (auto& h : hs) ASSERT_TRUE(h.join_for(5s));
  EXPECT_EQ(ids.size(), 4u);
}

TEST(Runtime, FaultBecomesTaskError) {
  Runtime rt(1, 1);
  auto h = rt.spawn([]() -> int { throw std::runtime_error("index out of range"); });
  auto v = h.join();
  ASSERT_FALSE(v);
  EXPECT_NE(v.error().display().find("panicked with message \"index out of range\""), std::string::npos)
      << v.error().display();
  // The worker survives the fault.
  EXPECT_EQ(*rt.spawn([] { return 1; }).join(), 1);
  // The outcome is taken once.
  EXPECT_NE(h.join().error().display().find("was cancelled"), std::string::npos);
}

TEST(Runtime, WaitForTimesOutWhileTaskRuns) {
  Runtime rt(1, 1);
  std::atomic<bool> release{false};
  auto h = rt.spawn_blocking([&] {
    while (!release) std::this_thread::sleep_for(1ms);
    return 7;
  });
  EXPECT_FALSE(h.wait_for(30ms));
  // There are two layers: the outer optional is empty on a timeout, the inner Result holds the
  // task's outcome. A timed-out join_for must leave the outcome in place, since the later one
  // still expects 7.
  EXPECT_FALSE(h.join_for(10ms).has_value());
  EXPECT_FALSE(h.is_finished());
  release = true;
  auto v = h.join_for(5s);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(**v, 7);
}

TEST(Runtime, BlockingThreadsAreCappedAndTheRestQueue) {
  Runtime rt(1, 3);
  std::atomic<int> running{0}, peak{0};
  std::atomic<bool> release{false};
  std::vector<TaskHandle<void>> hs;
  for (int i = 0; i < 10; ++i)
    hs.push_back(rt.spawn_blocking([&] {
      int now = ++running;
      // Raises peak to now unless it is already as high. A failed exchange reloads p, so the loop
      // ends once another thread has stored a value at least as large.
      int p = peak.load();
      while (now > p && !peak.compare_exchange_weak(p, now)) {
      }
      while (!release) std::this_thread::sleep_for(1ms);
      --running;
    }));
  auto deadline = std::chrono::steady_clock::now() + 5s;
  while (running.load() < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  // Three are running by now; the pause gives a wrongly started fourth time to show itself.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(running.load(), 3);
  EXPECT_EQ(rt.blocking_threads(), 3);
  release = true;
  for (auto& h : hs) ASSERT_TRUE(h.join_for(5s));
  EXPECT_EQ(peak.load(), 3);
}

TEST(Runtime, BlockingWorkDoesNotStarveWorkers) {
  Runtime rt(1, 2);
  std::atomic<bool> release{false};
  auto b = rt.spawn_blocking([&] {
    while (!release) std::this_thread::sleep_for(1ms);
  });
  // With one worker, this finishes within 2 s only if the blocking task, held until release is
  // set, sits on another thread.
  EXPECT_EQ(rt.spawn([] { return 5; }).join_for(2s).value().value(), 5);
  release = true;
  b.join();
}

TEST(Runtime, TimersFireInOrderAndCancel) {
  Runtime rt(2, 1);
  std::mutex m;
  std::vector<int> order;
  std::latch done(2);
  auto push = [&](int v) {
    std::lock_guard lock(m);
    order.push_back(v);
  };
  rt.run_after(60ms, [&] { push(2), done.count_down(); });
  rt.run_after(10ms, [&] { push(1), done.count_down(); });
  // Due at 30 ms, between the other two. The check comes about 100 ms after the start (60 + 40),
  // so a timer that escaped cancel would have added 99 by then.
  Timer cancelled = rt.run_after(30ms, [&] { push(99); });
  cancelled.cancel();
  done.wait();
  std::this_thread::sleep_for(40ms);
  std::lock_guard lock(m);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(Runtime, IoContextRunsOnWorkers) {
  Runtime rt(2, 1);
  std::promise<bool> on_worker;
  auto caller = std::this_thread::get_id();
  // The promise carries the answer back, and get() blocks until the posted handler has run.
  boost::asio::post(io_context(rt), [&] { on_worker.set_value(std::this_thread::get_id() != caller); });
  EXPECT_TRUE(on_worker.get_future().get());
}

}  // namespace
}  // namespace zevo::core
