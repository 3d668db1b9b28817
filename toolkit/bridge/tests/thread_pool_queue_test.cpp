// The pool's queue past what its lock-free part holds, and closing it while
// other threads queue.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <thread>
#include <vector>

#include "toolkit/bridge/tests/pool_jobs.h"
#include "toolkit/bridge/thread_pool.h"

namespace zevo::kit::bridge {
namespace {

using namespace testing;

// Counts its runs and its destruction, whichever way it ends.
struct TrackedJob : Job {
  std::atomic<int>* ran;
  std::atomic<int>* destroyed;
  TrackedJob(std::atomic<int>* r, std::atomic<int>* d) : ran(r), destroyed(d) {}
  // A worker deletes a job after running it, and a refused job dies with execute's unique_ptr
  // parameter; both paths end here.
  ~TrackedJob() override { destroyed->fetch_add(1); }
  void run() noexcept override { ran->fetch_add(1); }
};

TEST(ThreadPool, JobsBeyondTheQueuesRoomWaitTheirTurnAndRunOnce) {
  std::atomic<int> ran{0}, destroyed{0};
  constexpr int kJobs = 5000;  // several times what the lock-free part holds
  {
    ThreadPool pool(1, 1);
    std::latch release(1);
    std::atomic<int> started{0};
    // With one thread at most, this job holds the only worker, so nothing queued below can run
    // before the latch opens.
    pool.execute(std::make_unique<BlockJob>(&release, &started));
    waitFor([&] { return started.load() == 1; });
    for (int i = 0; i < kJobs; ++i)
      ASSERT_TRUE(pool.execute(std::make_unique<TrackedJob>(&ran, &destroyed)));
    // The blocker was claimed before it started, so it no longer counts here.
    EXPECT_EQ(pool.queued(), std::size_t{kJobs});
    EXPECT_EQ(ran.load(), 0);
    release.count_down();
    waitFor([&] { return ran.load() == kJobs; });
    EXPECT_EQ(ran.load(), kJobs);
  }
  EXPECT_EQ(ran.load(), kJobs);
  // Checked only after the pool has joined its worker: ran goes up inside run(), the delete comes
  // after it.
  EXPECT_EQ(destroyed.load(), kJobs);
}

TEST(ThreadPool, CloseAmidQueueingRunsEveryAcceptedJobAndDestroysEveryRefusedOne) {
  constexpr int kProducers = 4, kEach = 3000;
  for (int trial = 0; trial < 10; ++trial) {
    std::atomic<int> accepted{0}, ran{0}, destroyed{0};
    {
      ThreadPool pool(2, 2);
      // One more than the producers, because this thread arrives too and starts them all together.
      std::latch go(kProducers + 1);
      std::vector<std::thread> producers;
      for (int p = 0; p < kProducers; ++p)
        producers.emplace_back([&] {
          go.arrive_and_wait();
          for (int i = 0; i < kEach; ++i)
            if (pool.execute(std::make_unique<TrackedJob>(&ran, &destroyed))) accepted.fetch_add(1);
        });
      go.arrive_and_wait();
      while (accepted.load() < kEach / 2) std::this_thread::yield();
      // At least 1500 of the 12000 jobs are accepted by now, so close() has real work to drain.
      pool.close();
      // The producers still call execute on the pool, so they must end before it is destroyed.
      for (auto& t : producers) t.join();
    }  // joined: whatever was accepted has run
    EXPECT_EQ(ran.load(), accepted.load()) << "trial " << trial;
    EXPECT_EQ(destroyed.load(), kProducers * kEach) << "trial " << trial;
  }
}

}  // namespace
}  // namespace zevo::kit::bridge
