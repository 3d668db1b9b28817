// The shortest slice for threads whose callers wait for them to wake: set
// for a scope and given back, nothing else of the thread's scheduling
// touched, and held by every worker of the bridge's pool.
#include "toolkit/bridge/prompt_wake.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <atomic>
#include <thread>

#include "toolkit/bridge/tests/pool_jobs.h"
#include "toolkit/bridge/thread_pool.h"

namespace zevo::kit::bridge {
namespace {

int nice_of_this_thread() {
  errno = 0;
  return ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
}

// Runs `f` on a thread of its own, so a changed policy or nice value ends
// with it.
template <class F>
void on_own_thread(F f) {
  std::thread(f).join();
}

// Kernels before 6.12 take a slice for the normal policy and keep none.
bool slices_are_kept() {
  bool kept = false;
  on_own_thread([&] {
    const PromptWake p;
    kept = p.active() && PromptWake::slice() == PromptWake::kSliceNs;
  });
  return kept;
}

TEST(PromptWake, TheScopeHasTheShortestSliceAndGivesTheOldOneBackKeepingNice) {
  if (!slices_are_kept()) GTEST_SKIP() << "this kernel keeps no slice of its threads";
  struct Case {
    int nice;
  } cases[] = {{0}, {5}};
  for (const Case& c : cases)
    on_own_thread([&] {
      ASSERT_EQ(::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), c.nice), 0);
      const uint64_t before = PromptWake::slice();
      ASSERT_NE(before, PromptWake::kSliceNs);
      {
        const PromptWake outer;
        EXPECT_TRUE(outer.active());
        EXPECT_EQ(PromptWake::slice(), PromptWake::kSliceNs) << c.nice;
        EXPECT_EQ(nice_of_this_thread(), c.nice);
        {
          // A scope inside another changes nothing, and its end leaves the
          // outer one's slice.
          const PromptWake inner;
          EXPECT_FALSE(inner.active());
        }
        EXPECT_EQ(PromptWake::slice(), PromptWake::kSliceNs) << c.nice;
      }
      EXPECT_EQ(PromptWake::slice(), before) << c.nice;
      EXPECT_EQ(nice_of_this_thread(), c.nice);
      int policy = -1;
      sched_param param{};
      ASSERT_EQ(pthread_getschedparam(pthread_self(), &policy, &param), 0);
      EXPECT_EQ(policy, SCHED_OTHER);
    });
}

TEST(PromptWake, AThreadOfAnotherPolicyIsLeftAsItIs) {
  for (int policy : {SCHED_BATCH, SCHED_IDLE})
    on_own_thread([&] {
      sched_param param{};
      ASSERT_EQ(pthread_setschedparam(pthread_self(), policy, &param), 0) << policy;
      const uint64_t before = PromptWake::slice();
      {
        const PromptWake p;
        EXPECT_FALSE(p.active()) << policy;
        EXPECT_EQ(PromptWake::slice(), before) << policy;
      }
      int now = -1;
      ASSERT_EQ(pthread_getschedparam(pthread_self(), &now, &param), 0);
      EXPECT_EQ(now, policy);
    });
}

TEST(PromptWake, EveryWorkerOfThePoolHasTheShortestSlice) {
  if (!slices_are_kept()) GTEST_SKIP() << "this kernel keeps no slice of its threads";
  struct SliceJob : Job {
    std::atomic<int>* short_slices;
    std::atomic<int>* done;
    SliceJob(std::atomic<int>* s, std::atomic<int>* d) : short_slices(s), done(d) {}
    void run() noexcept override {
      if (PromptWake::slice() == PromptWake::kSliceNs) short_slices->fetch_add(1);
      done->fetch_add(1);
    }
  };
  std::atomic<int> short_slices{0}, done{0};
  ThreadPool pool(2, 8);
  constexpr int kJobs = 200;
  for (int i = 0; i < kJobs; ++i)
    ASSERT_TRUE(pool.execute(std::make_unique<SliceJob>(&short_slices, &done)));
  testing::waitFor([&] { return done.load() == kJobs; });
  EXPECT_EQ(done.load(), kJobs);
  EXPECT_EQ(short_slices.load(), kJobs);
}

}  // namespace
}  // namespace zevo::kit::bridge
