// A failure that ends start-up reaches the window (which shows it in place
// of whatever it showed), from whichever phase or step it came: the second
// group's after the root view is up included, and then nothing after it
// starts.
#include <gtest/gtest.h>

#include "toolkit/async/clock.h"
#include "toolkit/async/timer.h"
#include "ui/app/startup.h"
#include "ui/base/tests/fakes.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

// The delay makes the failure arrive after the step has suspended, so it comes out of the awaited
// task on a later clock advance and not during the call that starts the step.
kit::Task<void> failing(const char* what) {
  co_await kit::delay(10ms);
  throw std::runtime_error(what);
}

// What one start-up left behind. The step callbacks and runRecorded write here by reference, so it
// has to outlive the spawned run.
struct Recorded {
  std::vector<std::string> order;
  std::vector<std::string> shown;  // what onFailed was given
  std::string thrown;
  bool done = false;
};

// Turns the end of a run into plain data: a thrown message lands in `thrown`, and `done` is set on
// both paths, which tells a run that ended from one still waiting on the clock.
kit::Task<void> runRecorded(Startup& startup, StartupSteps steps, Recorded& out) {
  try {
    co_await startup.run(std::move(steps));
  } catch (const std::exception& e) {
    out.thrown = e.what();
  }
  out.done = true;
}

// Breaks one step per case. A failure in the core or the first group leaves just "failed"; one in
// the second group comes after "window" and "root". In no case may "offline store" or "realtime"
// appear, since those steps would run after the failure.
TEST(StartupFailure, EndsInTheWindowWhicheverStepItCameFrom) {
  struct Case {
    const char* what;
    std::function<void(StartupSteps&)> breakIt;
    std::vector<std::string> order;  // what start-up still did
  };
  const std::vector<Case> cases{
      {"the audio preferences",
       [](StartupSteps& s) { s.restoreAudioPrefs = [] { return failing("settings unreadable"); }; },
       {"window", "root", "failed"}},
      {"the wave preferences",
       [](StartupSteps& s) { s.restoreWavePrefs = [] { return failing("settings unreadable"); }; },
       {"window", "root", "failed"}},
      {"the initial sync",
       [](StartupSteps& s) {
         s.initialSync = [](long long) { return failing("settings unreadable"); };
       },
       {"window", "root", "failed"}},
      {"a phase of the first group",
       [](StartupSteps& s) { s.openLibrary = [] { return failing("settings unreadable"); }; },
       {"failed"}},
      {"the core",
       [](StartupSteps& s) { s.initCore = [] { return failing("settings unreadable"); }; },
       {"failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::VirtualClock clock;
    // From here delays wait for clock.advance, so the two seconds below pass without real waiting.
    kit::ClockOverride virtualTime(clock);
    test::FakePlayer player;
    test::FakeSession session;
    // A token and a user id are both needed for start-up to reach initialSync, which one of the
    // cases breaks.
    session.token = true;
    session.userId = 42;
    Recorded r;
    StartupSteps steps;
    steps.createPlayer = [&player]() -> kit::Task<PlayerPort*> { co_return &player; };
    steps.hasBearerToken = [&session] { return session.token; };
    steps.signedInUserId = [&session] { return session.userId; };
    steps.initialSync = [](long long) -> kit::Task<void> { co_return; };
    steps.startWindowController = [&r] { r.order.push_back("window"); };
    steps.attachRootView = [&r] { r.order.push_back("root"); };
    steps.startOfflineStore = [&r] { r.order.push_back("offline store"); };
    steps.startRealtime = [&r] { r.order.push_back("realtime"); };
    steps.onFailed = [&r](std::exception_ptr e) {
      r.order.push_back("failed");
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        r.shown.push_back(x.what());
      }
    };
    // Has to come after the working steps are filled in, as it overwrites one of them, and before
    // they are moved into the run.
    c.breakIt(steps);
    Startup startup;
    kit::spawn(runRecorded(startup, std::move(steps), r));
    clock.advance(2s);
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.thrown, "settings unreadable");
    // One entry exactly: the failure is handed to onFailed once, and run also throws it to its
    // caller.
    EXPECT_EQ(r.shown, std::vector<std::string>{"settings unreadable"});
    EXPECT_EQ(r.order, c.order);
    // Playback is not restored after a failure, even though the user is signed in.
    EXPECT_EQ(player.restores, 0);
  }
}

// When onLibraryFailed answers false, run still throws the library's error but skips onFailed,
// because the user has already seen that failure and chosen to quit.
TEST(StartupFailure, QuittingAtTheLibraryFailureShowsNothingMore) {
  kit::VirtualClock clock;
  kit::ClockOverride virtualTime(clock);
  Recorded r;
  StartupSteps steps;
  steps.openLibrary = [] { return failing("not a database"); };
  steps.onLibraryFailed = [](std::exception_ptr) -> kit::Task<bool> { co_return false; };
  steps.onFailed = [&r](std::exception_ptr) { r.order.push_back("failed"); };
  Startup startup;
  kit::spawn(runRecorded(startup, std::move(steps), r));
  clock.advance(2s);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.thrown, "not a database");
  EXPECT_TRUE(r.order.empty());
}

}  // namespace
}  // namespace zevo::ui
