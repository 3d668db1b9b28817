/*
 * Runs the start-up sequence on a virtual clock with fake steps, and checks the order, timing and
 * failure rules it keeps. The core loads first, beside the proxy detection; then account, library,
 * audio and proxy run side by side; then the window and root view go up and the second group
 * follows. The fixture fills in working steps with known delays, and a test replaces those it
 * cares about before it starts a run. Nothing moves until the clock is advanced, so a test spawns
 * a run, advances past its longest delay and then reads the recorded results. The last tests cover
 * timed phases, the sign-out reset and the saver that follows the app's lifecycle.
 */
#include "ui/app/startup.h"

#include <gtest/gtest.h>

#include <regex>

#include "toolkit/async/clock.h"
#include "toolkit/async/lifecycle.h"
#include "toolkit/async/timer.h"
#include "ui/base/tests/fakes.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

kit::Task<void> after(kit::Duration d) {
  co_await kit::delay(d);
}

kit::Task<void> failAfter(kit::Duration d, const char* what) {
  co_await kit::delay(d);
  throw std::runtime_error(what);
}

// Awaits a task and stores how it ended. The error is left untouched on success, and `done` is set
// either way. Both are references, so they must live until the task finishes.
kit::Task<void> capture(kit::Task<void> t, std::string& error, bool& done) {
  try {
    co_await std::move(t);
  } catch (const std::exception& e) {
    error = e.what();
  }
  done = true;
}

class StartupSequence : public ::testing::Test {
 protected:
  // The delays differ so that the phases finish in another order than they are listed: with the
  // core ready at 40 ms, account ends at 140, library at 240, audio at 290 and proxy at 340.
  StartupSequence() : override_(clock_) {
    steps.initCore = [] { return after(40ms); };
    steps.startProxy = [] { return after(300ms); };
    steps.restoreSession = [this]() -> kit::Task<bool> {
      co_await kit::delay(100ms);
      co_return session.token;
    };
    steps.openLibrary = [] { return after(200ms); };
    steps.createPlayer = [this]() -> kit::Task<PlayerPort*> {
      co_await kit::delay(250ms);
      co_return &player;
    };
    steps.hasBearerToken = [this] { return session.token; };
    steps.signedInUserId = [this] { return session.userId; };
    steps.settings = &settings;
    steps.initialSync = [this](long long id) -> kit::Task<void> {
      syncedUser = id;
      co_return;
    };
    steps.startWindowController = [this] { order.push_back("window"); };
    steps.attachRootView = [this] { order.push_back("root"); };
    // Frames are drawn by hand: callbacks wait here until drawFrame runs them.
    steps.afterNextFrame = [this](std::function<void()> fn) {
      frameCallbacks.push_back(std::move(fn));
    };
    steps.afterFirstFrame = [this] { order.push_back("first-frame"); };
  }

  // Two seconds cover the default steps, which end by 340 ms. A test that adds longer waits has to
  // advance the clock itself.
  void runToEnd() {
    kit::spawn(capture(startup.run(steps), error, done));
    clock_.advance(2s);
  }
  // A fresh start-up of `steps`, run to its end from `begin`: its error, or "".
  std::string runOnce(kit::Duration& begin) {
    Startup s;
    bool finished = false;
    std::string err;
    // The clock runs on from one case to the next, so times in a repeated run are compared with
    // this start and not with zero.
    begin = clock_.now();
    kit::spawn(capture(s.run(steps), err, finished));
    // The spawned task writes to locals of this function, so the advance has to be long enough for
    // it to finish before the return.
    clock_.advance(3s);
    EXPECT_TRUE(finished);
    return err;
  }
  // The list is taken out before the callbacks run, so one that asks for another frame is queued
  // for the next drawFrame and does not change the vector being walked.
  void drawFrame() {
    auto callbacks = std::move(frameCallbacks);
    frameCallbacks.clear();
    for (auto& cb : callbacks) cb();
  }

  kit::VirtualClock clock_;
  // Declared after clock_, because members are built in declaration order and this one takes the
  // clock in its constructor.
  kit::ClockOverride override_;
  StartupSteps steps;
  Startup startup;
  test::FakePlayer player;
  test::FakeSession session;
  MemorySettings settings;
  std::vector<std::string> order;
  std::vector<std::function<void()>> frameCallbacks;
  // -1 means that initialSync was not called.
  long long syncedUser = -1;
  std::string error;
  bool done = false;
};

TEST_F(StartupSequence, SummaryListsCoreThenPhasesInFinishingOrderAndOneFrameSuffix) {
  session.token = false;
  runToEnd();
  ASSERT_TRUE(done);
  EXPECT_EQ(error, "");
  // The figures count from the start of the run, not from the start of the phase: account takes
  // 100 ms but reads 140, since it began when the core was ready at 40.
  EXPECT_EQ(startupSummary(), "core 40 · account 140 · library 240 · audio 290 · proxy 340");
  // Between them the two callbacks add the frame suffix to the summary and call afterFirstFrame.
  ASSERT_EQ(frameCallbacks.size(), 2u);
  clock_.advance(16ms);
  drawFrame();
  EXPECT_EQ(startupSummary(),
            "core 40 · account 140 · library 240 · audio 290 · proxy 340 · кадр 2016");
  drawFrame();  // no second suffix
  // First and last match at the same place means that the suffix occurs once; the check above has
  // shown that it is there.
  EXPECT_EQ(startupSummary().find("кадр"), startupSummary().rfind("кадр"));
  EXPECT_EQ(order, (std::vector<std::string>{"window", "root", "first-frame"}));
  // Without a token there is no playback to restore and no user to sync.
  EXPECT_EQ(player.restores, 0);
  EXPECT_EQ(syncedUser, -1);
  EXPECT_EQ(startup.player(), &player);
}

TEST_F(StartupSequence, ProxyRuleIsReadBesideTheCoreAndHooksRunInOrder) {
  for (bool overridesFail : {false, true}) {
    order.clear();
    frameCallbacks.clear();
    steps.initHttpOverrides = [this, overridesFail]() -> kit::Task<void> {
      co_await kit::delay(500ms);
      // Recorded before the throw, so both rounds expect the same order whether the detection
      // fails or not.
      order.push_back("overrides");
      if (overridesFail) throw std::runtime_error("gsettings hung");
    };
    steps.initCore = [this]() -> kit::Task<void> {
      order.push_back("core");
      co_await kit::delay(40ms);
    };
    steps.registerAudioPlatform = [this] { order.push_back("audio-platform"); };
    steps.installSignOutHook = [this] { order.push_back("sign-out-hook"); };
    steps.wireSyncHooks = [this] { order.push_back("sync-hooks"); };
    steps.startOfflineStore = [this] { order.push_back("offline"); };
    steps.startRealtime = [this] { order.push_back("realtime"); };
    steps.applyMemoryProfile = [this] { order.push_back("memory"); };
    Startup s;
    bool finished = false;
    std::string err;
    kit::spawn(capture(s.run(steps), err, finished));
    clock_.advance(3s);
    ASSERT_TRUE(finished) << overridesFail;
    EXPECT_EQ(err, "") << "a failed proxy detection does not end start-up";
    EXPECT_EQ(s.timings().front(), "core 40") << "the core does not wait for the overrides";
    // The root view is attached before the second group's reads.
    EXPECT_EQ(order, (std::vector<std::string>{"core", "audio-platform", "sign-out-hook",
                                               "sync-hooks", "overrides", "window", "memory",
                                               "root", "offline", "realtime"}));
  }
}

// Whichever ends later, the detection or the core, holds the four phases back. With a 10 ms
// detection they may start at 40 ms, with a 500 ms one at 500. A failed detection counts as known
// from the moment it fails.
TEST_F(StartupSequence, NoPhaseAfterTheCoreStartsBeforeTheProxyRuleIsKnown) {
  // Detections shorter and longer than the core's 40 ms, failed or not.
  struct Case {
    kit::Duration detection;
    bool fails;
  };
  for (const Case c : {Case{10ms, false}, Case{500ms, false}, Case{500ms, true}}) {
    kit::Duration ruleKnown{-1}, coreStarted{-1};
    std::vector<std::pair<std::string, kit::Duration>> started;
    auto now = [this] { return clock_.now(); };
    // `steps` outlives this loop while its lambdas refer to locals of one round, so each round has
    // to replace all of these steps before it runs.
    steps.initHttpOverrides = [&, c]() -> kit::Task<void> {
      co_await kit::delay(c.detection);
      ruleKnown = now();
      if (c.fails) throw std::runtime_error("gsettings failed");
    };
    steps.initCore = [&]() -> kit::Task<void> {
      coreStarted = now();
      co_await kit::delay(40ms);
    };
    auto phase = [&](const char* name) {
      // `name` is copied because the parameter is gone once `phase` returns; the other captures
      // refer to locals of the loop body, which last through the run.
      return [&, name]() -> kit::Task<void> {
        started.emplace_back(name, now());
        co_await kit::delay(20ms);
      };
    };
    steps.startProxy = phase("proxy");
    steps.openLibrary = phase("library");
    steps.restoreSession = [&]() -> kit::Task<bool> {
      started.emplace_back("account", now());
      co_return false;
    };
    steps.createPlayer = [&]() -> kit::Task<PlayerPort*> {
      started.emplace_back("audio", now());
      co_return &player;
    };
    kit::Duration begin{-1};
    EXPECT_EQ(runOnce(begin), "");
    EXPECT_EQ(coreStarted, begin) << "the core loads while the rule is read";
    // One entry for each of the four phases, so none was skipped or started twice.
    ASSERT_EQ(started.size(), 4u);
    for (const auto& [name, at] : started) {
      EXPECT_GE(at, ruleKnown) << name << " began before the rule was known";
      EXPECT_GE(at, begin + 40ms) << name << " began before the core was ready";
    }
  }
}

// The library opens when both the detection and its preparation have ended. Preparing from 40 ms,
// a 50 ms preparation ends at 90 and the library waits for the rule at 300; a 600 ms one ends at
// 640 and the library waits for that.
TEST_F(StartupSequence, TheLibraryIsPreparedWhileTheProxyRuleIsRead) {
  // Preparations shorter and longer than the 300 ms detection, failed or not.
  struct Case {
    kit::Duration preparation;
    bool fails;
  };
  for (const Case c : {Case{50ms, false}, Case{600ms, false}, Case{50ms, true}}) {
    kit::Duration ruleKnown{-1}, prepareStarted{-1}, prepareEnded{-1}, libraryStarted{-1};
    auto now = [this] { return clock_.now(); };
    steps.initHttpOverrides = [&]() -> kit::Task<void> {
      co_await kit::delay(300ms);
      ruleKnown = now();
    };
    steps.prepareLibrary = [&, c]() -> kit::Task<void> {
      prepareStarted = now();
      co_await kit::delay(c.preparation);
      // Set before the throw, so the failing case is also held to the rule that opening comes
      // after preparation.
      prepareEnded = now();
      if (c.fails) throw std::runtime_error("library file unreadable");
    };
    steps.openLibrary = [&]() -> kit::Task<void> {
      libraryStarted = now();
      co_return;
    };
    kit::Duration begin{-1};
    // A failed preparation is the library phase's to meet again.
    EXPECT_EQ(runOnce(begin), "");
    EXPECT_EQ(prepareStarted, begin + 40ms) << "prepared as soon as the core is up";
    EXPECT_GE(libraryStarted, ruleKnown);
    EXPECT_GE(libraryStarted, prepareEnded);
  }
}

TEST_F(StartupSequence, TheRootViewIsUpWhileTheSecondGroupReads) {
  session.token = false;
  bool restored = false;
  steps.restoreAudioPrefs = [&restored]() -> kit::Task<void> {
    co_await kit::delay(500ms);
    restored = true;
  };
  steps.attachRootView = [&] {
    // The text records whether the preferences had been read by then, so a root view that waited
    // for them shows up as a different entry.
    order.push_back(restored ? "root after the audio preferences" : "root");
  };
  runToEnd();
  ASSERT_TRUE(done);
  EXPECT_TRUE(restored);
  EXPECT_EQ(order, (std::vector<std::string>{"window", "root"}));
  // The summary's frame callback was asked for before the root went up.
  ASSERT_EQ(frameCallbacks.size(), 2u);
  drawFrame();
  EXPECT_NE(startupSummary().find(" · кадр "), std::string::npos);
}

// Restoring playback is timed but kept out of the summary: timings() holds the core, the four
// phases and then restore_playback, six in all.
TEST_F(StartupSequence, SignedInUserRestoresPlaybackOutsideTheSummaryAndSyncs) {
  session.token = true;
  session.userId = 42;
  runToEnd();
  ASSERT_TRUE(done);
  EXPECT_EQ(player.restores, 1);
  EXPECT_EQ(syncedUser, 42);
  EXPECT_EQ(startupSummary().find("restore_playback"), std::string::npos);
  ASSERT_EQ(startup.timings().size(), 6u);
  EXPECT_TRUE(startup.timings().back().starts_with("restore_playback "));
}

// The token alone decides whether playback is restored; the sync also needs a user id other than
// 0.
TEST_F(StartupSequence, TokenWithoutUserIdRestoresButDoesNotSync) {
  session.token = true;
  session.userId = 0;
  runToEnd();
  EXPECT_EQ(player.restores, 1);
  EXPECT_EQ(syncedUser, -1);
}

// The player is shared by the runs, so the "abc" case also shows that an unreadable setting writes
// 0 over the 5 left by the run before it.
TEST_F(StartupSequence, CrossfadeFromTheStoredSetting) {
  for (auto [stored, want] : {std::pair{"5", 5}, {"abc", 0}, {"", 0}}) {
    settings.values["audio_fade"] = stored;
    Startup s;
    bool finished = false;
    std::string err;
    kit::spawn(capture(s.run(steps), err, finished));
    clock_.advance(2s);
    ASSERT_TRUE(finished);
    EXPECT_EQ(player.crossfade, want) << stored;
  }
}

TEST_F(StartupSequence, CoreFailureEndsStartUpBeforeAnythingElse) {
  steps.initCore = [] { return failAfter(10ms, "content hash mismatch"); };
  bool libraryOpened = false;
  steps.openLibrary = [&libraryOpened]() -> kit::Task<void> {
    libraryOpened = true;
    co_return;
  };
  runToEnd();
  ASSERT_TRUE(done);
  EXPECT_EQ(error, "content hash mismatch");
  EXPECT_FALSE(libraryOpened);
  EXPECT_TRUE(order.empty());
  // Not even the summary's frame callback is asked for when the core fails.
  EXPECT_TRUE(frameCallbacks.empty());
}

// The library fails at 90 ms, before the other three phases end at 140, 290 and 340. Their timings
// are still expected, so the failure must not cut them short, and it is thrown only after they
// settle.
TEST_F(StartupSequence, FailedPhaseLeavesNoTimingAndEndsAfterTheOthersSettle) {
  steps.openLibrary = [] { return failAfter(50ms, "disk full"); };
  runToEnd();
  ASSERT_TRUE(done);
  EXPECT_EQ(error, "disk full");
  for (const auto& t : startup.timings()) EXPECT_FALSE(t.starts_with("library")) << t;
  EXPECT_EQ(startup.timings().size(), 4u);  // core and the three that succeeded
  EXPECT_TRUE(order.empty());
}

// The first opening fails at 60 ms and the answer comes 5 s later, at 5060. The first advance
// stops at 2 s, while the question is open; the second reaches 7 s, past the answer and the 20 ms
// of the second opening.
TEST_F(StartupSequence, AFailedLibraryWaitsForTheUserAndOpensAgainOnceMovedAside) {
  int attempts = 0;
  steps.openLibrary = [&attempts]() -> kit::Task<void> {
    co_await kit::delay(20ms);
    if (++attempts == 1) throw std::runtime_error("not a database");
  };
  std::vector<std::string> asked;
  steps.onLibraryFailed = [&](std::exception_ptr e) -> kit::Task<bool> {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      asked.push_back(x.what());
    }
    co_await kit::delay(5s);  // the user reads and decides
    // True asks start-up to open the library again; false ends it with the original error.
    co_return true;
  };
  kit::spawn(capture(startup.run(steps), error, done));
  clock_.advance(2s);
  EXPECT_FALSE(done) << "start-up must wait for the answer";
  EXPECT_TRUE(order.empty()) << "the shell is not attached while the library is missing";
  clock_.advance(5s);
  ASSERT_TRUE(done);
  EXPECT_EQ(error, "");
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(asked, std::vector<std::string>{"not a database"});
  EXPECT_EQ(order, (std::vector<std::string>{"window", "root"}));
}

TEST_F(StartupSequence, QuittingAtTheLibraryFailureEndsStartUpWithTheFailure) {
  steps.openLibrary = [] { return failAfter(10ms, "unable to open database file"); };
  int asked = 0;
  steps.onLibraryFailed = [&](std::exception_ptr) -> kit::Task<bool> {
    ++asked;
    co_return false;
  };
  runToEnd();
  ASSERT_TRUE(done);
  // One question and no second opening: the error that run throws is the one the user was asked
  // about.
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(error, "unable to open database file");
  EXPECT_TRUE(order.empty());
}

// The failing phase ends first, at 5 ms, yet adds no entry; the other adds its label and 412 on
// the same Startup.
TEST(TimedPhase, AppendsLabelAndWholeMillisecondsOnSuccessOnly) {
  kit::VirtualClock clock;
  kit::ClockOverride o(clock);
  Startup s;
  bool doneOk = false, doneBad = false;
  std::string err;
  kit::spawn(capture(s.runTimedPhase("proxy", after(412ms)), err, doneOk));
  kit::spawn(capture(s.runTimedPhase("account", failAfter(5ms, "offline")), err, doneBad));
  clock.advance(1s);
  EXPECT_TRUE(doneOk && doneBad);
  EXPECT_EQ(s.timings(), std::vector<std::string>{"proxy 412"});
}

TEST(UserStateReset, RunsEveryStepInOrderPastAFailingOne) {
  // Shared: the steps stay registered for the rest of the process.
  auto ran = std::make_shared<std::vector<std::string>>();
  addUserStateReset([ran]() -> kit::Task<void> {
    ran->push_back("notifications");
    throw std::runtime_error("gone");
    // Never reached, but it makes the lambda a coroutine, so the exception comes out when the task
    // is awaited and not from the call itself.
    co_return;
  });
  addUserStateReset([ran]() -> kit::Task<void> {
    ran->push_back("offline");
    co_return;
  });
  addUserStateReset({});  // ignored
  signOutHook() = [] { return resetUserState(); };
  // The first step's failure must stay inside the reset: if it came out here, the exception would
  // fail the test.
  kit::block_on(signOutHook()());
  EXPECT_EQ(*ran, (std::vector<std::string>{"notifications", "offline"}));
}

TEST(LifecycleSaver, SavesOnPausedHiddenDetachedAndIsQuietWithoutPlayer) {
  // The lifecycle is one object for the whole process, so it is reset before and after to keep
  // states from leaking between tests.
  kit::Lifecycle::instance().reset_for_test();
  AppPorts ports;
  // Built while ports.player is still unset. The snapshots below are counted only if the saver
  // looks the player up at each state change and does not keep what it saw here.
  AppLifecycleSaver saver(ports);
  kit::Lifecycle::instance().set_state(kit::AppLifecycleState::hidden);  // no player: nothing
  EXPECT_EQ(saver.lastState(), kit::AppLifecycleState::hidden);
  test::FakePlayer player;
  // Every snapshot fails but is still counted, so the later saves show that one failure does not
  // stop the next attempt.
  player.snapshotFails = true;
  ports.player = &player;
  kit::Lifecycle::instance().set_state(kit::AppLifecycleState::resumed);
  EXPECT_EQ(player.snapshots, 0);
  kit::Lifecycle::instance().set_state(kit::AppLifecycleState::paused);  // inactive, hidden, paused
  // Going from resumed to paused passes through inactive and hidden. Hidden and paused save,
  // inactive does not, which makes two.
  EXPECT_EQ(player.snapshots, 2);
  kit::Lifecycle::instance().notify_detached();
  EXPECT_EQ(player.snapshots, 3);
  kit::Lifecycle::instance().reset_for_test();
}

}  // namespace
}  // namespace zevo::ui
