// Worker counts and the pool's queue.
#include "toolkit/bridge/thread_pool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

#include "toolkit/bridge/cpu_count.h"
#include "toolkit/bridge/tests/pool_jobs.h"

namespace zevo::kit::bridge {
namespace {

using namespace testing;

TEST(CpuCount, QuotaTexts) {
  EXPECT_EQ(cpus_from_cpu_max("max 100000\n"), std::nullopt);
  EXPECT_EQ(cpus_from_cpu_max("200000 100000\n"), 2u);
  EXPECT_EQ(cpus_from_cpu_max("150000 100000"), 2u);  // a partial CPU counts as one
  EXPECT_EQ(cpus_from_cpu_max("50000 100000"), 1u);
  EXPECT_EQ(cpus_from_cpu_max("garbage"), std::nullopt);
  EXPECT_EQ(cpus_from_cpu_max("0 100000"), std::nullopt);
}

TEST(CpuCount, BoundedByTheAffinityMask) {
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  const auto allowed = static_cast<std::size_t>(CPU_COUNT(&set));
  EXPECT_GE(usable_cpu_count(), 1u);
  EXPECT_LE(usable_cpu_count(), allowed);

  // Narrowed to one CPU, a fresh count follows.
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int c = 0; c < CPU_SETSIZE; ++c)
    if (CPU_ISSET(c, &set)) {
      CPU_SET(c, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(usable_cpu_count(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
}

TEST(ThreadPool, RunsEveryJobOnceAndRefusesAfterClose) {
  std::atomic<int> done{0};
  {
    ThreadPool pool(4, 4);
    for (int i = 0; i < 5000; ++i) ASSERT_TRUE(pool.execute(std::make_unique<CountJob>(&done)));
    pool.close();
    EXPECT_FALSE(pool.execute(std::make_unique<CountJob>(&done)));
  }  // joins after the queue drained
  EXPECT_EQ(done.load(), 5000);
}

// The program's end: what was queued still runs, a job held past the
// deadline keeps its worker, and the pool takes nothing more.
TEST(ThreadPool, StopRunsWhatWasQueuedAndLeavesAJobHeldPastItsDeadline) {
  std::latch release(1);
  std::atomic<int> started{0}, done{0};
  ThreadPool pool(2, 2);
  ASSERT_TRUE(pool.execute(std::make_unique<BlockJob>(&release, &started)));
  waitFor([&] { return started.load() == 1; });
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(pool.execute(std::make_unique<CountJob>(&done)));
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_FALSE(pool.stop(begun + std::chrono::milliseconds(300)));
  EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(300));
  EXPECT_FALSE(pool.execute(std::make_unique<CountJob>(&done)));
  release.count_down();
  EXPECT_TRUE(pool.stop(std::chrono::steady_clock::now() + std::chrono::seconds(20)));
  EXPECT_EQ(done.load(), 100);
  EXPECT_EQ(pool.threads(), 0u);
}

TEST(ThreadPool, GrowsWhileEveryWorkerIsBlocked) {
  std::latch release(1);
  std::atomic<int> started{0};
  ThreadPool pool(2, 8);
  for (int i = 0; i < 6; ++i) pool.execute(std::make_unique<BlockJob>(&release, &started));
  waitFor([&] { return started.load() >= 6; });
  EXPECT_EQ(started.load(), 6);
  EXPECT_LE(pool.threads(), 8u);
  release.count_down();
}

TEST(ThreadPool, FixedPoolDoesNotGrow) {
  std::latch release(1);
  std::atomic<int> started{0};
  ThreadPool pool(2, 2);
  for (int i = 0; i < 6; ++i) pool.execute(std::make_unique<BlockJob>(&release, &started));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(started.load(), 2);
  EXPECT_EQ(pool.threads(), 2u);
  release.count_down();
}

TEST(ThreadPool, ABurstReachesSleepingWorkersToo) {
  // Six blocking jobs on a fixed pool of six: all must start, whether the
  // workers were spinning or asleep when the burst came.
  ThreadPool pool(6, 6);
  std::atomic<int> warm{0};
  pool.execute(std::make_unique<CountJob>(&warm));
  while (warm.load() == 0) std::this_thread::yield();
  // Some workers spin for the next job now, the others sleep.
  std::latch release(1);
  std::atomic<int> started{0};
  for (int i = 0; i < 6; ++i) pool.execute(std::make_unique<BlockJob>(&release, &started));
  waitFor([&] { return started.load() >= 6; });
  EXPECT_EQ(started.load(), 6);
  release.count_down();
}

TEST(ThreadPool, ACallRightAfterTheStartTakesAWorkerItHas) {
  // The workers may not have run yet: they are free all the same.
  for (int attempt = 0; attempt < 20; ++attempt) {
    ThreadPool pool(4, 64);
    std::atomic<int> done{0};
    pool.execute(std::make_unique<CountJob>(&done));
    waitFor([&] { return done.load() == 1; });
    ASSERT_EQ(done.load(), 1);
    pool.close();
    ASSERT_EQ(pool.threads(), 4u) << "attempt " << attempt;
  }
}

TEST(ThreadPool, ExecutorGrowsOnlyPastItsFreeWorkers) {
  ThreadPool pool(4, 64);
  std::atomic<int> done{0};
  // Each job is finished before the next is queued: one at a time for sure,
  // however slowly a loaded machine schedules the workers.
  for (int round = 0; round < 200; ++round) {
    pool.execute(std::make_unique<CountJob>(&done));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (done.load() <= round && std::chrono::steady_clock::now() < deadline)
      std::this_thread::yield();
    ASSERT_EQ(done.load(), round + 1);
  }
  pool.close();
  EXPECT_LE(pool.threads(), 8u);  // short jobs one at a time never need many threads
}

}  // namespace
}  // namespace zevo::kit::bridge
