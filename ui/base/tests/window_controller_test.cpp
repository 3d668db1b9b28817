/*
 * Drives the window controller as the host would: method calls and state reports go in, and the
 * tests look at its notifiers, the calls it sends back and what it asks of a fake player, session
 * and navigator. Window state decides several things together: focus, the idle timer, poll
 * intervals and cache limits. Deep links wait in the controller until a navigator is ready. Time
 * is virtual, so deadlines are tested to the millisecond. Cache limits, UI preferences and
 * installed pointers are global, so the fixture or the test sets them to known values.
 */
#include "ui/base/window_controller.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/widgets/focus.h"
#include "ui/base/memory_profile.h"
#include "ui/base/tests/fakes.h"
#include "ui/base/ui_preferences.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

// Builds a report holding only the named keys, so a test can send a partial state and see that the
// other flags are left alone.
kit::EncodableMap state(std::initializer_list<std::pair<const char*, bool>> entries) {
  kit::EncodableMap m;
  for (auto [k, v] : entries) m.set(kit::EncodableValue(k), kit::EncodableValue(v));
  return m;
}

kit::MethodCall call(const char* method, kit::EncodableValue args = {}) {
  return kit::MethodCall{method, std::move(args)};
}

// Joins the controller to fakes. The ports are filled in after the controller is built, and tests
// swap the player for null later; both work because the controller looks at the ports when it
// needs them. The members it uses are declared before it and so outlive it.
class Window : public ::testing::Test {
 protected:
  Window() : override_(clock_), controller(channel, settings, ports) {
    ports.player = &player;
    ports.session = &session;
    ports.navigator = &navigator;
    // Records which source and id were asked for and returns a track carrying just the title and
    // artist.
    controller.resolveTrack = [this](std::string source, std::string id, std::string title,
                                     std::string artist,
                                     std::optional<std::string>) -> kit::Task<native::Track> {
      resolved.push_back(source + "/" + id);
      native::Track t;
      t.title = title;
      t.artist = artist;
      co_return t;
    };
    // Limits and quality are global and other tests change them. 96 MiB is also the graphics limit
    // of the smooth profile, the value expected back after the window returns.
    cacheLimits().graphicsCacheBytes.set(96 * kMiB);
    uiPreferences().animationQuality.set(kit::AnimationQuality::smooth);
  }
  void host(kit::MethodCall c) {
    // The call is started without being awaited; settling the clock lets its work run before the
    // test goes on.
    kit::spawn(controller.handleHostCall(std::move(c)));
    clock_.settle();
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  test::FakeWindowChannel channel;
  MemorySettings settings;
  test::FakePlayer player;
  test::FakeSession session;
  test::FakeNavigator navigator;
  AppPorts ports;
  WindowController controller;
  std::vector<std::string> resolved;
};

TEST_F(Window, InitSetsTheHostUpFromStoredChoices) {
  settings.values["win_close_to_tray"] = "0";
  // "no" is not the stored form of off, so hotkeys stay enabled, while "0" does turn off closing
  // to the tray.
  settings.values["win_global_hotkeys"] = "no";
  channel.answers["getWindowState"] =
      state({{"maximized", true}, {"minimized", false}, {"focused", true}});
  player.state = {"Song", "Band", true};
  kit::block_on(controller.init());
  clock_.settle();
  // The order counts: the argument checks below index into these calls, and the tray update comes
  // last, after the window state is known.
  EXPECT_EQ(channel.methods(),
            (std::vector<std::string>{"initTray", "setCloseToTray", "registerHotkeys",
                                      "getWindowState", "updateTrayState"}));
  EXPECT_EQ(*channel.calls[0].arguments.as_map()->find("tooltip"),
            kit::EncodableValue("Zevo Music"));
  EXPECT_EQ(*channel.calls[1].arguments.as_map()->find("enabled"), kit::EncodableValue(false));
  EXPECT_EQ(*channel.calls[2].arguments.as_map()->find("enabled"), kit::EncodableValue(true));
  EXPECT_FALSE(controller.closeToTray.value());
  EXPECT_TRUE(controller.maximized.value());
  EXPECT_TRUE(controller.initialised());
  ASSERT_TRUE(channel.handler);
  kit::block_on(controller.init());  // runs once
  EXPECT_EQ(channel.count("initTray"), 1);
}

// With no answer to getWindowState the controller asks the older, narrower question, which only
// tells whether the window is maximized; the other flags keep their defaults. Without a player
// there is no tray state to send.
TEST_F(Window, WithoutWindowStateAskIsWindowMaximized) {
  channel.answers["isWindowMaximized"] = kit::EncodableValue(true);
  ports.player = nullptr;
  kit::block_on(controller.init());
  EXPECT_TRUE(controller.maximized.value());
  EXPECT_FALSE(controller.minimized.value());
  EXPECT_TRUE(controller.focused.value());
  EXPECT_FALSE(controller.hiddenToTray.value());
  EXPECT_EQ(channel.count("updateTrayState"), 0);
}

TEST_F(Window, TrayStateIsSentOnlyWhenItChangesUnlessForced) {
  controller.attachPlayer();
  clock_.settle();
  player.state = {"A", "B", false};
  // The first notification carries a changed title and is sent; the second finds the same state
  // and is skipped. Showing the window from the tray then sends it again, unchanged, for a total
  // of 3.
  player.changed.notify_listeners();
  player.changed.notify_listeners();
  clock_.settle();
  EXPECT_EQ(channel.count("updateTrayState"), 2);  // the forced first one and one change
  host(call("onTrayShow"));
  EXPECT_EQ(channel.count("updateTrayState"), 3);
  const auto& args = *channel.calls.back().arguments.as_map();
  EXPECT_EQ(*args.find("title"), kit::EncodableValue("A"));
  EXPECT_EQ(*args.find("playing"), kit::EncodableValue(false));
}

TEST_F(Window, MediaActionsAsTextOrMap) {
  host(call("onMediaAction", "next"));
  host(call("onMediaAction", kit::EncodableMap{{"action", "next"}}));
  // The verb must be under "action"; a map without that key is ignored, so three calls give two
  // actions.
  host(call("onMediaAction", kit::EncodableMap{{"verb", "next"}}));
  EXPECT_EQ(player.actions, (std::vector<std::string>{"next", "next"}));
}

// Hiding drops focus, cuts the graphics cache from 96 to 8 MiB and saves one playback snapshot.
// Showing restores focus and cache and resumes the session, but only on the change from inactive
// to active.
TEST_F(Window, HiddenToTrayAndBack) {
  host(call("onHiddenToTray"));
  EXPECT_TRUE(controller.hiddenToTray.value());
  EXPECT_FALSE(controller.focused.value());
  EXPECT_EQ(cacheLimits().graphicsCacheBytes.value(), 8 * kMiB);
  EXPECT_EQ(player.snapshots, 1);
  host(call("onTrayShow"));
  EXPECT_FALSE(controller.hiddenToTray.value());
  EXPECT_TRUE(controller.focused.value());
  EXPECT_EQ(cacheLimits().graphicsCacheBytes.value(), 96 * kMiB);
  EXPECT_EQ(session.resumed, 1);
  host(call("onTrayShow"));  // already active: no second resume
  EXPECT_EQ(session.resumed, 1);
}

// Back from the tray the keyboard focus goes back to the focused view: it
// asks for the focus again and the host hands its input method to it; with
// nothing focused there is nothing to give back, and a failure is ignored.
TEST_F(Window, BackFromTheTrayTheFocusedViewGetsTheKeyboardAgain) {
  kit::FocusManager focus;
  kit::FocusNode field;
  focus.attach(field, nullptr);
  int restored = 0;
  focus.setOnFocusRestored([&] { ++restored; });
  controller.restoreKeyboardFocus = [&] { focus.restoreFocus(); };
  host(call("onTrayShow"));
  EXPECT_EQ(restored, 0);
  field.requestFocus();
  host(call("onHiddenToTray"));
  EXPECT_EQ(restored, 0);
  host(call("onTrayShow"));
  EXPECT_TRUE(field.hasFocus());
  EXPECT_EQ(restored, 1);
  controller.restoreKeyboardFocus = [] { throw std::runtime_error("toolkit"); };
  EXPECT_NO_THROW(host(call("onTrayShow")));
  EXPECT_FALSE(controller.hiddenToTray.value());
  controller.restoreKeyboardFocus = nullptr;
  // The node leaves the manager while both are still alive.
  focus.detach(field);
}

// The snapshot is skipped when there is no player, but the window state must still change.
TEST_F(Window, HiddenToTrayBeforeThePlayerExists) {
  ports.player = nullptr;
  EXPECT_NO_THROW(host(call("onHiddenToTray")));
  EXPECT_TRUE(controller.hiddenToTray.value());
}

TEST_F(Window, HostWindowStateReports) {
  controller.applyHostWindowState(state({{"minimized", true}}));
  EXPECT_EQ(cacheLimits().graphicsCacheBytes.value(), 8 * kMiB);
  // A marker value: applying the profile again would overwrite it with 8 MiB, so finding 1
  // afterwards proves the repeated report did nothing.
  cacheLimits().graphicsCacheBytes.set(1);
  controller.applyHostWindowState(state({{"minimized", true}}));  // repeats: nothing
  EXPECT_EQ(cacheLimits().graphicsCacheBytes.value(), 1);
  controller.applyHostWindowState(state({{"minimized", false}}));
  EXPECT_EQ(cacheLimits().graphicsCacheBytes.value(), 96 * kMiB);

  host(call("onHiddenToTray"));
  controller.applyHostWindowState(state({{"focused", true}}));
  EXPECT_TRUE(controller.hiddenToTray.value()) << "focus alone does not clear it";
  controller.applyHostWindowState(state({{"visible", true}}));
  EXPECT_FALSE(controller.hiddenToTray.value());
}

// Only the change from unfocused to focused resumes the client. The third report repeats the focus
// while changing maximized, and must not count as regaining it.
TEST_F(Window, RegainingFocusResumesTheRealtimeClientOnce) {
  controller.applyHostWindowState(state({{"focused", false}}));
  controller.applyHostWindowState(state({{"focused", true}}));
  controller.applyHostWindowState(state({{"focused", true}, {"maximized", true}}));
  EXPECT_EQ(session.resumed, 1);
}

// Each activity restarts the ten seconds: four rounds of 5 s add up to 20 s without going idle.
// After the last one 9999 ms is still active and one more millisecond is idle. New activity ends
// idleness at once.
TEST_F(Window, IdleAfterTenQuietSeconds) {
  controller.markActivity();
  for (int i = 0; i < 4; ++i) {
    clock_.advance(5s);
    EXPECT_FALSE(controller.idle.value()) << i;
    controller.markActivity();
  }
  clock_.advance(9999ms);
  EXPECT_FALSE(controller.idle.value());
  clock_.advance(1ms);
  EXPECT_TRUE(controller.idle.value());
  controller.markActivity();
  EXPECT_FALSE(controller.idle.value());
}

// Losing focus cancels the timer outright, so even 30 s, three times the limit, changes nothing.
// Minimizing after focus has returned cancels it again.
TEST_F(Window, NeverIdleWhileUnfocusedOrMinimized) {
  controller.markActivity();
  controller.applyHostWindowState(state({{"focused", false}}));
  EXPECT_FALSE(controller.idleTimerPending());
  clock_.advance(30s);
  EXPECT_FALSE(controller.idle.value());
  controller.applyHostWindowState(state({{"focused", true}}));
  controller.applyHostWindowState(state({{"minimized", true}}));
  clock_.advance(30s);
  EXPECT_FALSE(controller.idle.value());
  EXPECT_FALSE(controller.idleTimerPending());
}

// The rules apply in order. Unfocused gives 1000 even when urgent; idle or low gives 500, with
// idle also beating urgent; urgent alone gives 50; otherwise the caller's 200 is returned
// unchanged.
TEST_F(Window, TickInterval) {
  struct Case {
    bool focused, idle, urgent, low;
    int want;
  };
  const Case cases[] = {{false, false, true, false, 1000},
                        {true, false, false, true, 500},
                        {true, true, true, false, 500},
                        {true, false, true, false, 50},
                        {true, false, false, false, 200}};
  for (const auto& c : cases) {
    controller.focused.set(c.focused);
    controller.idle.set(c.idle);
    EXPECT_EQ(controller.tickInterval(200, c.urgent, c.low), c.want);
  }
}

// Hidden or minimized wins over everything, even with focus set, and gives 400 ms. A visible
// window without focus polls at 250 ms, and the 200 ms rate needs both focus and smooth quality.
TEST_F(Window, PlayerPollIntervalFollowsTheWindowAndQuality) {
  using Q = kit::AnimationQuality;
  struct Case {
    bool hidden, minimized, focused;
    Q quality;
    int wantMs;
  };
  const Case cases[] = {{true, false, true, Q::smooth, 400},  {false, true, true, Q::smooth, 400},
                        {false, false, false, Q::smooth, 250}, {false, false, true, Q::smooth, 200},
                        {false, false, true, Q::reduced, 250}, {false, false, true, Q::off, 250}};
  for (const auto& c : cases) {
    controller.hiddenToTray.set(c.hidden);
    controller.minimized.set(c.minimized);
    controller.focused.set(c.focused);
    EXPECT_EQ(controller.playerPollInterval(c.quality), std::chrono::milliseconds(c.wantMs))
        << c.hidden << c.minimized << c.focused;
  }
}

TEST_F(Window, MemoryProfiles) {
  using Q = kit::AnimationQuality;
  EXPECT_EQ(memoryProfileFor(Q::smooth, false), (MemoryProfile{960, 160 * kMiB, 96 * kMiB}));
  EXPECT_EQ(memoryProfileFor(Q::reduced, false), (MemoryProfile{600, 96 * kMiB, 56 * kMiB}));
  EXPECT_EQ(memoryProfileFor(Q::off, false), (MemoryProfile{360, 48 * kMiB, 20 * kMiB}));
  // The second argument cuts the larger profiles to three quarters, 960 entries to 720 and 96 MiB
  // to 72 MiB, while the off profile stays as it is.
  EXPECT_EQ(memoryProfileFor(Q::smooth, true).imageCacheEntries, 720);
  EXPECT_EQ(memoryProfileFor(Q::reduced, true).imageCacheBytes, 72 * kMiB);
  EXPECT_EQ(memoryProfileFor(Q::off, true), memoryProfileFor(Q::off, false));
  applyMemoryProfile(Q::off);
  EXPECT_EQ(cacheLimits().imageCacheEntries.value(), 360);
  EXPECT_EQ(cacheLimits().graphicsCacheBytes.value(), 20 * kMiB);
  setTestBinding(true);
  applyMemoryProfile(Q::smooth);
  // Under a test binding the smaller smooth profile is chosen, hence 720 and not 960. The graphics
  // limit keeps the 20 MiB set before.
  EXPECT_EQ(cacheLimits().imageCacheEntries.value(), 720);
  EXPECT_EQ(cacheLimits().graphicsCacheBytes.value(), 20 * kMiB)
      << "never set under a test binding";
  setTestBinding(false);
}

TEST_F(Window, ImageCacheFollowsTheProfileAtOnce) {
  using Q = kit::AnimationQuality;
  applyMemoryProfile(Q::smooth);
  // The cache's own limits are far above what the test stores, so evictions can only come from the
  // followed limits.
  kit::ImageCache cache(10000, std::size_t{1} << 30);
  kit::CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
  auto image = kit::shareImage(surface.get());
  // All entries share one 4 by 4 image of 64 bytes, about 25 KB for 400 entries, so the entry
  // limit and not the byte limit does the evicting below.
  for (int i = 0; i < 400; ++i) cache.put("k" + std::to_string(i), image);
  {
    auto follow = followCacheLimits(cache);
    EXPECT_EQ(cache.size(), 400u) << "960 entries allowed";
    applyMemoryProfile(Q::off);
    EXPECT_EQ(cache.size(), 360u) << "a lowered limit evicts at once";
    EXPECT_TRUE(cache.get("k399"));
    EXPECT_FALSE(cache.get("k0")) << "the least recently used go first";
    cacheLimits().imageCacheBytes.set(0);
    EXPECT_EQ(cache.size(), 0u);
    cacheLimits().imageCacheBytes.set(-5);
    cache.put("k", image);
    EXPECT_EQ(cache.size(), 0u) << "a negative limit counts as 0";
    // Brings back a non-zero byte limit so that the next entry can be stored.
    applyMemoryProfile(Q::off);
    cache.put("after", image);
  }
  // The follower ended with its scope. A followed limit of 0 would empty the cache, so the one
  // entry left shows the link is cut.
  cacheLimits().imageCacheEntries.set(0);
  EXPECT_EQ(cache.size(), 1u) << "no longer followed";
  applyMemoryProfile(Q::smooth);
}

TEST_F(Window, DeepLinksFromTheHost) {
  // The navigator is not ready yet, so the link is kept. It can be consumed once: the first call
  // opens it and returns true, the second finds nothing.
  host(call("onDeepLink", kit::EncodableMap{{"link", "redadarur://p/code1"}}));
  EXPECT_EQ(controller.pendingDeepLink.value()->id, "code1") << "no navigator yet";
  navigator.isReady = true;
  EXPECT_TRUE(controller.consumePendingDeepLink());
  clock_.settle();
  EXPECT_EQ(navigator.playlists, std::vector<std::string>{"code1"});
  EXPECT_FALSE(controller.pendingDeepLink.value());
  EXPECT_FALSE(controller.consumePendingDeepLink());

  // A link may come as plain text as well as in a map. The empty one and the mailto one open
  // nothing and leave no error.
  host(call("onDeepLink", "redadarur://u/ann"));
  host(call("onDeepLink", ""));
  host(call("onDeepLink", kit::EncodableMap{{"uri", "mailto:x@y"}}));
  EXPECT_EQ(navigator.profiles, std::vector<std::string>{"ann"});

  // The path gives source and id, passed to the resolver unchanged, "*" included; the title comes
  // from the query. What the resolver returns is what gets played.
  host(call("onDeepLink", "redadarur://track/youtube/dQw4w9WgX*Q?t=Song"));
  EXPECT_EQ(resolved, std::vector<std::string>{"youtube/dQw4w9WgX*Q"});
  ASSERT_EQ(player.played.size(), 1u);
  EXPECT_EQ(player.played[0].title, "Song");
}

TEST_F(Window, ALinkThatCameBeforeTheNavigatorOpensWhenItArrives) {
  controller.setNavigator(nullptr);
  host(call("onDeepLink", "redadarur://u/early"));
  EXPECT_TRUE(controller.pendingDeepLink.value());
  navigator.isReady = true;
  // Setting a ready navigator opens the waiting link by itself, without a separate consume call.
  controller.setNavigator(&navigator);
  clock_.settle();
  EXPECT_EQ(navigator.profiles, std::vector<std::string>{"early"});
  EXPECT_FALSE(controller.pendingDeepLink.value());

  // The root view's way in: the installed controller is told.
  controller.setNavigator(nullptr);
  host(call("onDeepLink", "redadarur://p/late"));
  WindowController::install(&controller);
  // Reaches the controller through the installed pointer and also fills in the global ports.
  installNavigator(&navigator);
  clock_.settle();
  EXPECT_EQ(navigator.playlists, std::vector<std::string>{"late"});
  EXPECT_EQ(appPorts().navigator, &navigator);
  // Both globals point at fixture members, so they are cleared before the fixture goes away.
  installNavigator(nullptr);
  WindowController::install(nullptr);
}

TEST_F(Window, ShortTrackLinksLookUpAnEncodedCode) {
  host(call("onDeepLink", "redadarur://s/..%2Fadmin"));
  // The dots are escaped as well, and the %2F already there is not escaped again into %252F. The
  // session has no share yet, so this lookup fails and nothing is resolved or played.
  EXPECT_EQ(session.shareLookups, std::vector<std::string>{"%2E%2E%2Fadmin"});
  EXPECT_TRUE(player.played.empty()) << "a failed lookup plays nothing";
  session.share = SessionPort::Share{"soundcloud", "123", "T", "A", std::nullopt};
  host(call("onDeepLink", "redadarur://s/ok"));
  EXPECT_EQ(resolved, std::vector<std::string>{"soundcloud/123"});
  EXPECT_EQ(player.played.size(), 1u);
}

TEST_F(Window, QuitWaitsAtMostOneSecondForTheSnapshot) {
  player.snapshotTakes = 10s;  // a hanging write
  std::vector<bool> saves;
  controller.onQuitSaved = [&saves](bool saved) { saves.push_back(saved); };
  bool done = false;
  // The references are passed as parameters and not captured: the lambda is a temporary that dies
  // at the end of this statement, while its coroutine stays suspended and would be left with
  // dangling captures.
  kit::spawn([](WindowController& c, bool& d) -> kit::Task<void> {
    co_await c.quitApp();
    d = true;
  }(controller, done));
  // The snapshot would take 10 s, so the one-second limit ends the wait: nothing is sent at 999
  // ms, and at 1000 ms the host is told to quit. The callback reports false because the save had
  // not finished.
  clock_.advance(999ms);
  EXPECT_FALSE(done);
  EXPECT_EQ(channel.count("quitApp"), 0);
  clock_.advance(1ms);
  EXPECT_TRUE(done);
  EXPECT_EQ(channel.count("quitApp"), 1);
  EXPECT_EQ(player.snapshots, 1);
  EXPECT_EQ(saves, std::vector<bool>{false}) << "cut off at the limit";
}

// Here the save needs 200 ms, well inside the limit, so the answer comes exactly when it is
// finished and the callback reports true. Answering earlier would let the host close before
// playback was stored.
TEST_F(Window, HostQuitRequestSavesPlaybackBeforeItIsAnswered) {
  player.snapshotTakes = 200ms;
  std::vector<bool> saves;
  controller.onQuitSaved = [&saves](bool saved) { saves.push_back(saved); };
  bool answered = false;
  kit::spawn([](WindowController& c, bool& a) -> kit::Task<void> {
    // A named call: g++ 12 destroys a temporary argument of co_await twice.
    kit::MethodCall quit{"onQuitRequested", {}};
    co_await c.handleHostCall(std::move(quit));
    a = true;
  }(controller, answered));
  clock_.advance(199ms);
  EXPECT_FALSE(answered);
  clock_.advance(1ms);
  EXPECT_TRUE(answered);
  EXPECT_EQ(player.snapshotsFinished, 1);
  EXPECT_EQ(saves, std::vector<bool>{true});
}

TEST_F(Window, WindowCommands) {
  kit::block_on(controller.showWindow());
  kit::block_on(controller.startWindowResize(ResizeEdge::bottomRight));
  kit::block_on(controller.minimizeWindow());
  EXPECT_EQ(channel.methods(),
            (std::vector<std::string>{"showWindow", "startWindowResize", "minimizeWindow"}));
  // The edge travels as the integer 17 under "ht", so the number behind bottomRight is part of
  // what the host relies on.
  EXPECT_EQ(*channel.calls[1].arguments.as_map()->find("ht"), kit::EncodableValue::integer(17));
}

}  // namespace
}  // namespace zevo::ui
