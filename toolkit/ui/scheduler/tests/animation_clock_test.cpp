// The shared decorative-animation clock: modes, intervals, dt clamps, pause,
// and subscriber changes during a pass.
#include "toolkit/ui/scheduler/animation_clock.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"

namespace zevo::kit {
namespace {

using std::chrono::milliseconds;

// Milliseconds to frame time, cut to whole microseconds: at(16) is 16000 µs.
FrameTime at(double ms) { return FrameTime(std::int64_t(ms * 1000)); }

// Member order matters. The clock override is in place before the animation clock is built, and
// since members are destroyed in reverse, the animation clock can still cancel its frame request
// in `frames`.
class ClockTest : public ::testing::Test {
 protected:
  VirtualClock virt;
  ClockOverride use{virt};
  FrameScheduler frames;
  AnimationClock clock{&frames};
  std::vector<std::string> calls;
  // Only the addresses are used, as owner identities; the values play no part.
  int a = 0, b = 0, c = 0;  // owners
  std::function<void()> log(std::string name) {
    return [this, name] { calls.push_back(name); };
  }
};

TEST(AnimationEnums, ParseTrimmedNamesElseDefault) {
  EXPECT_EQ(parseAnimationQuality(" reduced\n"), AnimationQuality::reduced);
  EXPECT_EQ(parseAnimationQuality("off"), AnimationQuality::off);
  EXPECT_EQ(parseAnimationQuality("OFF"), AnimationQuality::smooth);
  EXPECT_EQ(parseAnimationQuality(""), AnimationQuality::smooth);
  EXPECT_EQ(parseAnimPausePolicy("never "), AnimPausePolicy::never);
  EXPECT_EQ(parseAnimPausePolicy("minimized"), AnimPausePolicy::minimized);
  EXPECT_EQ(parseAnimPausePolicy("whatever"), AnimPausePolicy::unfocused);
  EXPECT_STREQ(toString(AnimationQuality::reduced), "reduced");
  // Pins the numeric values, because the declaration order fixes the stored index: an enumerator
  // inserted earlier would change what a saved number means.
  EXPECT_EQ(int(AnimationQuality::off), 2);
  EXPECT_EQ(int(AnimPausePolicy::never), 2);
}

TEST(AnimationEnums, AnimationsAllowedFollowsThePolicy) {
  struct Case {
    AnimPausePolicy p;
    WindowActivity w;
    bool allowed;
  } cases[] = {
      {AnimPausePolicy::never, {.hiddenToTray = true, .minimized = true, .focused = false}, true},
      {AnimPausePolicy::unfocused, {.focused = false}, false},
      {AnimPausePolicy::unfocused, {}, true},
      {AnimPausePolicy::unfocused, {.minimized = true}, false},
      {AnimPausePolicy::minimized, {.focused = false}, true},
      {AnimPausePolicy::minimized, {.hiddenToTray = true}, false},
      {AnimPausePolicy::minimized, {.minimized = true}, false},
  };
  // Fields a case leaves out keep their defaults, so {.minimized = true} is still focused and
  // shows that minimizing alone is enough to stop animations.
  for (const auto& k : cases) EXPECT_EQ(animationsAllowed(k.p, k.w), k.allowed);
}

TEST_F(ClockTest, OffNeverCallsAnything) {
  clock.configure(AnimationQuality::off);
  clock.subscribe(&a, log("a"));
  clock.subscribe(&b, log("b"), true);
  EXPECT_FALSE(frames.hasScheduledFrame());
  EXPECT_FALSE(clock.timerInterval());
  // Both drivers get a chance to fire: the virtual time would run a timer, the frame would run a
  // frame callback.
  virt.advance(milliseconds(2000));
  frames.beginFrame(at(16));
  EXPECT_TRUE(calls.empty());
}

TEST_F(ClockTest, ReducedRunsAt160AndAt85WhileAFastSubscriberExists) {
  clock.configure(AnimationQuality::reduced);
  clock.subscribe(&a, log("a"));
  EXPECT_EQ(clock.timerInterval(), Duration(milliseconds(160)));
  // 480 ms holds exactly three periods of 160 ms.
  virt.advance(milliseconds(480));
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_NEAR(clock.dt(), 0.16, 1e-9);

  clock.subscribe(&b, log("b"), true);
  EXPECT_EQ(clock.timerInterval(), Duration(milliseconds(85)));
  calls.clear();
  // The timer was restarted at 480 ms when the fast owner joined, so it fires at 565 ms. The
  // normal subscriber is called too: there is one timer, and it runs at the faster rate for both
  // sets.
  virt.advance(milliseconds(85));
  EXPECT_EQ(calls, (std::vector<std::string>{"b", "a"}));  // fast ones first
  clock.unsubscribe(&b);
  EXPECT_EQ(clock.timerInterval(), Duration(milliseconds(160)));
  EXPECT_FALSE(frames.hasScheduledFrame());
}

// No configure() call is needed, since a new clock starts in frame mode.
TEST_F(ClockTest, FrameDtStartsAt1Over120AndIsClamped) {
  clock.subscribe(&a, log("a"));
  ASSERT_TRUE(frames.hasScheduledFrame());
  frames.beginFrame(at(1000));
  EXPECT_DOUBLE_EQ(clock.dt(), 1.0 / 120);
  frames.beginFrame(at(1016));
  EXPECT_NEAR(clock.dt(), 0.016, 1e-9);
  frames.beginFrame(at(3016));  // 2 s later
  EXPECT_DOUBLE_EQ(clock.dt(), 0.1);
  // A step of 0.2 ms is raised to the lower bound of 1 ms.
  frames.beginFrame(at(3016.2));
  EXPECT_DOUBLE_EQ(clock.dt(), 0.001);
  EXPECT_NEAR(clock.time(), 1.0 / 120 + 0.016 + 0.1 + 0.001, 1e-9);
  EXPECT_EQ(calls.size(), 4u);

  // A restart forgets the previous stamp.
  clock.setPaused(true);
  clock.setPaused(false);
  // Without the forgotten stamp, the gap of almost 6 s would give the upper bound of 0.1 instead
  // of the starting value.
  frames.beginFrame(at(9000));
  EXPECT_DOUBLE_EQ(clock.dt(), 1.0 / 120);
}

// A clock whose timers fire only when the test says, however late.
class StallClock : public Clock {
 public:
  Duration now() const override { return now_; }
  // The requested delay is ignored; entries wait until fireAllAt() runs them.
  TimerId schedule(Duration, std::function<void()> fn) override {
    pending_[next_] = std::move(fn);
    return next_++;
  }
  void cancel(TimerId id) override { pending_.erase(id); }
  void fireAllAt(Duration t) {
    now_ = t;
    // The map is moved out first, so a periodic timer that arms itself again from its callback
    // waits for the next fireAllAt() instead of firing in this loop.
    auto due = std::move(pending_);
    pending_.clear();
    for (auto& [id, fn] : due) fn();
  }

 private:
  Duration now_{0};
  TimerId next_ = 1;
  std::map<TimerId, std::function<void()>> pending_;
};

TEST(AnimationClockStall, TimerTickAfterAStallIsClamped) {
  StallClock stall;
  ClockOverride use(stall);
  FrameScheduler frames;
  AnimationClock clock(&frames);
  int ticks = 0;
  clock.configure(AnimationQuality::reduced);
  clock.subscribe(&ticks, [&] { ++ticks; });
  stall.fireAllAt(milliseconds(1000));  // due at 160 ms, run at 1 s
  EXPECT_EQ(ticks, 1);
  EXPECT_DOUBLE_EQ(clock.dt(), 0.18);
  // Only 2 ms after the previous tick, so dt is raised to the lower bound of 5 ms.
  stall.fireAllAt(milliseconds(1002));
  EXPECT_DOUBLE_EQ(clock.dt(), 0.005);
}

TEST_F(ClockTest, PausingWithAFramePendingTicksNothingAndRequestsNoMore) {
  clock.subscribe(&a, log("a"));
  ASSERT_TRUE(frames.hasScheduledFrame());
  clock.setPaused(true);
  EXPECT_TRUE(frames.hasScheduledFrame());  // the request already made
  frames.beginFrame(at(16));
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(frames.hasScheduledFrame());
  // The earlier request was used up by the frame at 16 ms, so resuming has to make a new one.
  clock.setPaused(false);
  frames.beginFrame(at(32));
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_TRUE(frames.hasScheduledFrame());
}

// The pass starts with a and b in its snapshot. By the time b's turn comes it has no callback
// left, and c was added after the snapshot was taken. In the second frame a subscribes c again,
// which replaces its callback in place, so c still runs once.
TEST_F(ClockTest, ACallbackThatUnsubscribesALaterOneSkipsItThisPass) {
  clock.subscribe(&a, [this] {
    calls.push_back("a");
    clock.unsubscribe(&b);
    clock.subscribe(&c, log("c"));
  });
  clock.subscribe(&b, log("b"));
  frames.beginFrame(at(16));
  EXPECT_EQ(calls, (std::vector<std::string>{"a"}));  // c joins next tick
  frames.beginFrame(at(32));
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "c"}));
}

TEST_F(ClockTest, SubscribingAgainMovesBetweenSets) {
  clock.configure(AnimationQuality::reduced);
  clock.subscribe(&a, log("a"));
  clock.subscribe(&a, log("a"), true);
  EXPECT_EQ(clock.timerInterval(), Duration(milliseconds(85)));
  virt.advance(milliseconds(85));
  // Two calls here would mean that the owner had stayed in the normal set as well.
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(ClockTest, TheLastSubscriberLeavingStopsTheTimerOnItsNextTick) {
  clock.configure(AnimationQuality::reduced);
  clock.subscribe(&a, log("a"));
  clock.unsubscribe(&a);
  // Unsubscribing reschedules, which already stops the timer.
  EXPECT_FALSE(clock.timerInterval());
  virt.advance(milliseconds(500));
  EXPECT_TRUE(calls.empty());
}

// The subscription is dropped, not kept for later, so no frame is requested for it.
TEST_F(ClockTest, TestBindingIgnoresSubscriptions) {
  clock.setTestBinding(true);
  clock.subscribe(&a, log("a"));
  EXPECT_FALSE(frames.hasScheduledFrame());
}

}  // namespace
}  // namespace zevo::kit
