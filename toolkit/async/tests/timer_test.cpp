/*
 * Tests timers, the debouncer, delay, the stopwatch and the clocks beneath them. The TimerTest
 * cases use the fixture's clock_, whose time moves only through advance, so deadlines can be
 * checked to the millisecond without waiting. The RealClockTest cases need block_on to run the
 * main context, since real timers fire from there.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/combinators.h"
#include "toolkit/async/tests/async_fixture.h"
#include "toolkit/async/timer.h"

namespace zevo::kit {
namespace {

using TimerTest = test::VirtualTimeTest;

TEST_F(TimerTest, FiresInDeadlineOrderThenSchedulingOrder) {
  std::vector<std::string> fired;
  // Scheduled first but due last, so the order of creation cannot pass for the order of deadlines.
  Timer c = Timer::once(30ms, [&] { fired.push_back("c30"); });
  Timer a = Timer::once(10ms, [&] { fired.push_back("a10"); });
  Timer b1 = Timer::once(20ms, [&] { fired.push_back("b20-first"); });
  Timer b2 = Timer::once(20ms, [&] { fired.push_back("b20-second"); });
  clock_.advance(19ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"a10"}));
  // Goes from 19ms to 30ms, so one advance crosses two deadlines and must still fire them in
  // order.
  clock_.advance(11ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"a10", "b20-first", "b20-second", "c30"}));
  EXPECT_FALSE(a.active());
}

TEST_F(TimerTest, CancelledAndDestroyedTimersNeverFire) {
  int fired = 0;
  Timer kept = Timer::once(5ms, [&] { ++fired; });
  kept.cancel();
  { Timer dropped = Timer::once(5ms, [&] { ++fired; }); }
  clock_.advance(1s);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(clock_.pending(), 0u);
}

TEST_F(TimerTest, PeriodicKeepsItsCadenceAndMayCancelItself) {
  std::vector<std::int64_t> at;
  // Exists before the timer is made because the callback captures it by reference to cancel it.
  Timer t;
  t = Timer::periodic(100ms, [&](std::int64_t tick) {
    // Within advance(1s) the clock reads the deadline being fired, not the end of the jump, hence
    // 100, 200, 300.
    at.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(clock_.now()).count());
    if (tick == 3) t.cancel();
  });
  clock_.advance(1s);
  EXPECT_EQ(at, (std::vector<std::int64_t>{100, 200, 300}));
}

TEST_F(TimerTest, DebounceRunsOnlyTheLastCallAfterTheQuietPeriod) {
  Debouncer d(300ms);
  std::vector<int> runs;
  d.call([&] { runs.push_back(1); });
  clock_.advance(200ms);
  d.call([&] { runs.push_back(2); });
  // The second call came at 200ms and restarted the wait, so it is due at 500ms. This stops at
  // 499ms.
  clock_.advance(299ms);
  EXPECT_TRUE(runs.empty());
  clock_.advance(1ms);
  EXPECT_EQ(runs, (std::vector<int>{2}));
  d.call([&] { runs.push_back(3); });
  d.flush();
  EXPECT_EQ(runs, (std::vector<int>{2, 3}));
  d.call([&] { runs.push_back(4); });
  d.cancel();
  clock_.advance(1s);
  EXPECT_EQ(runs, (std::vector<int>{2, 3}));
}

TEST_F(TimerTest, DelayResumesAfterVirtualTime) {
  std::vector<int> steps;
  auto body = [&]() -> Task<void> {
    steps.push_back(1);
    co_await delay(50ms);
    steps.push_back(2);
    // Counted from the resumption at 50ms, so it is due at 100ms and an advance of 99ms reaches
    // only step 2.
    co_await delay(50ms);
    steps.push_back(3);
  };
  TaskScope scope;
  scope.spawn(body());
  clock_.advance(99ms);
  EXPECT_EQ(steps, (std::vector<int>{1, 2}));
  clock_.advance(1ms);
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3}));
}

TEST_F(TimerTest, CancellingAScopeTakesItsDelayTimerAlong) {
  bool resumed = false;
  auto body = [&]() -> Task<void> {
    co_await delay(50ms);
    resumed = true;
  };
  {
    TaskScope scope;
    scope.spawn(body());
    EXPECT_EQ(clock_.pending(), 1u);
  }
  // Checked before time moves on, so the timer must have gone with the frame and not by firing.
  EXPECT_EQ(clock_.pending(), 0u);
  clock_.advance(1s);
  EXPECT_FALSE(resumed);
}

// A test's clock may go before the tasks that wait on it. Nothing can
// resume them then: their chains are destroyed with their locals, not left
// suspended for good (a leak), and a scope that outlives the clock finds
// nothing left to cancel (its frames would have cancelled their timers on
// the freed clock).
TEST_F(TimerTest, AClockDestroyedUnderWaitingTasksReleasesTheirChains) {
  struct Mark {
    int* gone;
    // Counts instead of setting a flag, because two chains have to be released.
    ~Mark() { ++*gone; }
  };
  int gone = 0;
  bool resumed = false;
  auto body = [&]() -> Task<void> {
    Mark mark{&gone};
    co_await delay(50ms);
    resumed = true;
  };
  TaskScope outlives;
  std::weak_ptr<TaskRoot> detached;
  {
    VirtualClock own;
    // Declared after own, so the override ends before the clock it points to is destroyed. While
    // it lasts, both delays land on own and not on clock_.
    ClockOverride use(own);
    detached = spawn(body());
    outlives.spawn(body());
    EXPECT_EQ(own.pending(), 2u);
    EXPECT_EQ(gone, 0);
  }
  EXPECT_EQ(gone, 2);
  EXPECT_TRUE(detached.expired());
  EXPECT_EQ(outlives.active(), 0u);
  outlives.cancel();
  clock_.advance(1s);
  EXPECT_FALSE(resumed);
}

TEST_F(TimerTest, StopwatchFollowsTheClock) {
  Stopwatch sw;
  clock_.advance(250ms);
  EXPECT_EQ(sw.elapsed_ms(), 250);
  sw.stop();
  clock_.advance(1s);
  EXPECT_EQ(sw.elapsed_ms(), 250);
  // Resumes from the banked 250ms; the second that passed while stopped is not counted, so 10ms
  // more gives 260.
  sw.start();
  clock_.advance(10ms);
  EXPECT_EQ(sw.elapsed_ms(), 260);
  sw.reset();
  EXPECT_EQ(sw.elapsed_ms(), 0);
}

}  // namespace
}  // namespace zevo::kit

namespace zevo::kit {
namespace {

// The real clock: GLib timeouts on the main context.
TEST(RealClockTest, TimersAndDelaysFireOnTheMainContext) {
  std::vector<int> order;
  Timer late = Timer::once(30ms, [&] { order.push_back(30); });
  Timer early = Timer::once(10ms, [&] { order.push_back(10); });
  Timer dropped = Timer::once(15ms, [&] { order.push_back(15); });
  dropped.cancel();
  auto start = std::chrono::steady_clock::now();
  // Longer than the other timers, so both have had their turn on the main context when block_on
  // returns.
  auto wait = []() -> Task<void> { co_await delay(40ms); };
  block_on(wait());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
  EXPECT_EQ(order, (std::vector<int>{10, 30}));
}

TEST(RealClockTest, DestroyingAClockWithPendingTimersDropsThemCleanly) {
  bool fired = false;
  {
    RealClock own;
    own.schedule(1ms, [&] { fired = true; });
    own.schedule(5ms, [&] { fired = true; });
  }
  // Waits past both deadlines, 1ms and 5ms, so a timer left behind by the destroyed clock would
  // show.
  auto wait = []() -> Task<void> { co_await delay(20ms); };
  block_on(wait());
  EXPECT_FALSE(fired);
}

}  // namespace
}  // namespace zevo::kit
