/*
 * Follows a notification from its text to the click that opens something: payload strings are
 * parsed, feedback payloads go to the feedback opener, and the rest go to a router that moves the
 * navigation state. The fixtures stand in for the shell, plugin and poller with lambdas that
 * record into members, and a virtual clock drives the timers, so nothing waits in real time. The
 * UI language, shell hooks, lifecycle, installed centre and test binding are process-wide, so most
 * tests that touch them put them back. The background task's marker file, page-switch bursts and
 * custom colour choice are tested here too.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/async/lifecycle.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/notification_center.h"
#include "ui/common/motion/page_switch_timing.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

// An id comes only from the two known prefixes and must be a positive number: "t:7:reply" gives 7
// because the text after the second colon is ignored, while 0, -3 and "abc" give no id. A bad or
// absent payload is an empty result, not an error.
TEST(TicketPayloads, Table) {
  struct Case {
    std::optional<std::string> payload;
    std::optional<long long> id;
  };
  const Case cases[] = {{"ticket:42", 42},
                        {"t:7:reply", 7},
                        {"ticket:", std::nullopt},
                        {"ticket:-3", std::nullopt},
                        {"ticket:0", std::nullopt},
                        {"feedback", std::nullopt},
                        {"ticket:abc", std::nullopt},
                        {"x:5", std::nullopt},
                        {std::nullopt, std::nullopt},
                        {"", std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(ticketIdFromPayload(c.payload), c.id) << c.payload.value_or("<none>");
}

TEST(HtmlToPlainText, TagsLineBreaksAndEntities) {
  EXPECT_EQ(htmlToPlainText("one<br/>two &amp; <b>three</b>"), "one\ntwo & three");
  // The line-break tag is matched in either case and with blanks or a tab inside it.
  EXPECT_EQ(htmlToPlainText("a<BR >b<br\t/>c"), "a\nb\nc");
  // Entities are decoded once: "&amp;lt;" becomes "&lt;" and must not go on to become "<".
  EXPECT_EQ(htmlToPlainText("&amp;lt;"), "&lt;");
  // Tags have to go before entities are decoded, or the decoded "<3 >" could be taken for a tag
  // and lost. Only the outer blanks are trimmed; the one before ">" stays.
  EXPECT_EQ(htmlToPlainText("  <p class=\"x\">&quot;hi&quot; &lt;3 &gt;</p>  "), "\"hi\" <3 >");
}

// The second argument picks the body: true asks for a restart, false sends the user to the
// settings. The language is looked up when the text is built, so changing it affects the next call
// and not a notification already made.
TEST(UpdateNotification, TextsInBothLanguages) {
  i18n::uiLanguage().set("en");
  auto n = updateReadyNotification("2.1.0", true);
  EXPECT_EQ(n.title, "Zevo Music 2.1.0 update ready");
  EXPECT_EQ(n.body, "Restart the app to apply the new version");
  EXPECT_EQ(n.id, 900002);
  EXPECT_EQ(n.payload, "update");
  i18n::uiLanguage().set("ru");
  n = updateReadyNotification("2.1.0", false);
  EXPECT_EQ(n.title, "Обновление Zevo Music 2.1.0 загружено");
  EXPECT_EQ(n.body, "Открой настройки и нажми «Установить»");
}

// Records what a feedback opener does. The opener's lambdas capture this object, so the log must
// outlive each opener it hands out. Frames are queued, not run, so a test plays the next frame by
// calling the stored function.
struct FeedbackLog {
  bool mounted = true;
  std::vector<std::optional<long long>> opened;
  std::vector<std::function<void()>> frames;
  FeedbackOpener opener() {
    return {[this] { return mounted; }, [this](std::optional<long long> t) { opened.push_back(t); },
            [this](std::function<void()> f) { frames.push_back(std::move(f)); }};
  }
};

// The result says whether the payload belongs to feedback, not whether a ticket was found:
// "ticket:zz" returns true and opens feedback without an id, while "u:bob" returns false and is
// left for the router.
TEST(FeedbackPayloads, OpenNowOrAfterTheNextFrame) {
  FeedbackLog log;
  EXPECT_TRUE(openFeedbackPayload("ticket:9", log.opener()));
  EXPECT_TRUE(openFeedbackPayload("ticket:zz", log.opener()));
  EXPECT_EQ(log.opened, (std::vector<std::optional<long long>>{9, std::nullopt}));
  EXPECT_FALSE(openFeedbackPayload("u:bob", log.opener()));
  // While unmounted the payload is still claimed, but the opening waits in a queued frame, so the
  // count stays at 2 until that frame is run.
  log.mounted = false;
  EXPECT_TRUE(openFeedbackPayload("feedback", log.opener()));
  EXPECT_EQ(log.opened.size(), 2u);
  log.mounted = true;
  ASSERT_EQ(log.frames.size(), 1u);
  log.frames[0]();
  EXPECT_EQ(log.opened.size(), 3u);
}

// The program's opener goes through the shell that mounted last: nothing
// before one is there, the click waits a frame while it is being rebuilt.
TEST(FeedbackPayloads, TheProgramsOpenerUsesTheMountedShell) {
  std::vector<std::function<void()>> frames;
  // The opener is built before any shell hooks are set and must still work afterwards, so it has
  // to read shellFeedback() at the time of the click.
  const FeedbackOpener opener =
      shellFeedbackOpener([&](std::function<void()> f) { frames.push_back(std::move(f)); });
  // The hooks are global; clearing them gives this test a start with no shell whatever ran before.
  shellFeedback() = {};
  EXPECT_TRUE(openFeedbackPayload("ticket:5", opener));
  ASSERT_EQ(frames.size(), 1u);
  frames[0]();  // still no shell: dropped

  bool mounted = false;
  std::vector<std::optional<long long>> opened;
  shellFeedback().mounted = [&] { return mounted; };
  shellFeedback().open = [&](std::optional<long long> t) { opened.push_back(t); };
  EXPECT_TRUE(openFeedbackPayload("ticket:7", opener));
  EXPECT_TRUE(opened.empty());
  mounted = true;
  // Index 1 is the frame queued for ticket 7; index 0 belonged to ticket 5, which was dropped and
  // so is missing from the final list.
  frames[1]();
  EXPECT_TRUE(openFeedbackPayload("feedback", opener));
  EXPECT_EQ(opened, (std::vector<std::optional<long long>>{7, std::nullopt}));
  // The hooks refer to this test's locals, so they must be cleared before those locals go away.
  shellFeedback() = {};
}

// Joins a router to a real navigation state and to callbacks that count or record. The router is
// declared last, so the members its callbacks use are constructed before it and destroyed after
// it.
class Router : public ::testing::Test {
 protected:
  Router()
      : nav(settings),
        router(nav, {[this] { return mounted; }, [this] { ++dropdownClosed; },
                     [this](const std::string& t) { searchText = t; }, [this] { ++shown; },
                     [this](std::string code) -> kit::Task<bool> {
                       // The code is recorded before the answer, so a refused join shows up in the
                       // list as well. Only "full" is refused.
                       joined.push_back(code);
                       co_return code != "full";
                     },
                     [this] { nav.select(DesktopNavTab::together); }}) {}
  MemorySettings settings;
  DesktopNavState nav;
  bool mounted = true;
  int dropdownClosed = 0, shown = 0;
  std::string searchText = "typed";
  std::vector<std::string> joined;
  NotificationPayloadRouter router;
};

TEST_F(Router, UpdateShowsTheWindowAndOpensTheUpdateSection) {
  // The query is held in two places, the navigation state and the search box text, and leaving the
  // home tab has to clear both.
  nav.setSearchQuery("q");
  router.open("update");
  EXPECT_EQ(nav.tab, DesktopNavTab::settings);
  EXPECT_EQ(nav.settingsSection, 4);
  EXPECT_EQ(nav.settingsRequest, 1);
  EXPECT_EQ(nav.searchQuery, "");
  EXPECT_EQ(searchText, "");
  EXPECT_EQ(shown, 1);
  searchText = "again";
  // The request counter goes from 1 to 2 although tab and section are unchanged, so a repeated
  // click can still be noticed.
  router.open("update");  // already on settings: the search stays
  EXPECT_EQ(searchText, "again");
  EXPECT_EQ(nav.settingsRequest, 2);
}

// Each step starts from the tab the previous one left. "u:" with an empty handle still opens the
// profile tab. The refused "r:full" leaves the playlist tab from "p:abc" in place, and only a
// successful join runs the callback that selects the together tab.
TEST_F(Router, ProfilesPlaylistsAndRooms) {
  router.open("u:");
  EXPECT_EQ(nav.tab, DesktopNavTab::userProfile);
  EXPECT_EQ(nav.userHandle, "");
  router.open("p:abc");
  EXPECT_EQ(nav.sharedPlaylistId, "abc");
  router.open("r:full");
  EXPECT_EQ(nav.tab, DesktopNavTab::sharedPlaylist) << "a failed join keeps the tab";
  router.open("r:room7");
  EXPECT_EQ(nav.tab, DesktopNavTab::together);
  EXPECT_EQ(joined, (std::vector<std::string>{"full", "room7"}));
}

// Prefixes are compared exactly, without trimming or case folding. "feedback" is ignored here too,
// because the centre hands it to the feedback opener before the router would see it.
TEST_F(Router, UnknownCaseAndSpacingAreIgnored) {
  for (const char* p : {"Update", " update", "U:bob", "https://evil.example", "feedback", "x"}) {
    router.open(p);
    EXPECT_EQ(nav.tab, DesktopNavTab::home) << p;
  }
  // Without a mounted shell even a well-formed payload is dropped.
  mounted = false;
  router.open("u:bob");
  EXPECT_EQ(nav.tab, DesktopNavTab::home);
}

// Runs a notification centre on virtual time. The clock is declared before its override because
// the override is built from it. The lifecycle is a singleton, so it is reset both before and
// after each test.
class Center : public ::testing::Test {
 protected:
  Center() : override_(clock_) { kit::Lifecycle::instance().reset_for_test(); }
  ~Center() override { kit::Lifecycle::instance().reset_for_test(); }
  // The lambdas read the fixture's flags when they are called, so a test can change signedIn or
  // pluginFails after the centre has been built.
  NotificationCenter::Deps deps() {
    NotificationCenter::Deps d;
    d.signedIn = [this] { return signedIn; };
    d.onCurrentUserChanged = [this](std::function<void()> fn) {
      return user.listen(std::move(fn));
    };
    d.poll = [this](bool fg) -> kit::Task<void> {
      polls.push_back(fg);
      co_return;
    };
    d.setUnreadCount = [this](int n) { unread = n; };
    d.initPlugin = [this](std::function<void(const std::string&)> click) {
      // Throws before the click callback is stored, so a failed plugin leaves click empty.
      if (pluginFails) throw std::runtime_error("no notification service");
      this->click = std::move(click);
    };
    d.startSelfUpdater = [this] { ++updaterStarts; };
    d.feedback = feedback.opener();
    return d;
  }
  kit::VirtualClock clock_;
  kit::ClockOverride override_;
  bool signedIn = false, pluginFails = false;
  kit::ChangeNotifier user;
  std::vector<bool> polls;
  int unread = -1, updaterStarts = 0;
  std::function<void(const std::string&)> click;
  FeedbackLog feedback;
  std::vector<std::string> routed;
};

// The timer runs while signed out too, but polls only when signed in: nothing after the first 20
// s, one poll after the next. The second init polls at once, making 2, and 20 s later the count is
// 3. A count of 4 would mean the old timer was still running.
TEST_F(Center, PollsEveryTwentySecondsWhileSignedIn) {
  NotificationCenter c(deps());
  c.init([this](const std::string& p) { routed.push_back(p); });
  EXPECT_TRUE(polls.empty());
  clock_.advance(20s);
  EXPECT_TRUE(polls.empty());
  signedIn = true;
  clock_.advance(20s);
  EXPECT_EQ(polls, std::vector<bool>{true});
  c.init([](const std::string&) {});  // a rebuilt shell replaces the timer
  EXPECT_EQ(polls.size(), 2u);        // polls once at set-up when signed in
  clock_.advance(20s);
  EXPECT_EQ(polls.size(), 3u);
  EXPECT_EQ(updaterStarts, 2);
}

TEST_F(Center, UserChangesAndResume) {
  NotificationCenter c(deps());
  c.init([](const std::string&) {});
  // Signed out, a user change clears the unread count, from the fixture's -1 to 0. Signed in, the
  // same event polls at once.
  user.notify_listeners();
  EXPECT_EQ(unread, 0);
  signedIn = true;
  user.notify_listeners();
  EXPECT_EQ(polls.size(), 1u);
  kit::Lifecycle::instance().set_state(kit::AppLifecycleState::hidden);
  kit::Lifecycle::instance().set_state(kit::AppLifecycleState::resumed);
  EXPECT_EQ(polls.size(), 2u);
}

TEST_F(Center, ClicksGoToFeedbackOrTheShellAndTheLaunchPayloadRunsOnce) {
  NotificationCenter c(deps());
  // A payload noted before init is held until a router exists, and init delivers it ahead of any
  // later click. It is consumed then, so the second init routes nothing more.
  c.notePendingLaunchPayload("u:first");
  c.init([this](const std::string& p) { routed.push_back(p); });
  ASSERT_TRUE(click);
  click("feedback");
  click("u:bob");
  // An empty payload reaches neither the router nor the feedback opener.
  click("");
  EXPECT_EQ(routed, (std::vector<std::string>{"u:first", "u:bob"}));
  EXPECT_EQ(feedback.opened.size(), 1u);
  c.init([this](const std::string& p) { routed.push_back(p); });
  EXPECT_EQ(routed.size(), 2u);
}

TEST_F(Center, AGoneShellDropsItsRouterAndTheNextShellGetsTheClick) {
  NotificationCenter c(deps());
  NotificationCenter::install(&c);
  std::vector<std::string> first, second;
  {
    // The returned handle ties the router to a shell: when it leaves the scope the router is
    // removed, so "p:two" is kept and delivered as soon as the next shell attaches.
    auto shell = initNotifications([&first](const std::string& p) { first.push_back(p); });
    click("p:one");
  }
  click("p:two");  // between two shells
  auto next = initNotifications([&second](const std::string& p) { second.push_back(p); });
  auto stale = c.attachShell([&second](const std::string& p) { second.push_back("again " + p); });
  next.cancel();  // an older shell's end leaves the newer router in place
  click("u:three");
  EXPECT_EQ(first, std::vector<std::string>{"p:one"});
  EXPECT_EQ(second, (std::vector<std::string>{"p:two", "again u:three"}));
  // The installed centre is a plain pointer to a local, so it must be removed before the test
  // ends.
  NotificationCenter::install(nullptr);
  EXPECT_FALSE(initNotifications([](const std::string&) {}).active()) << "no centre installed";
}

TEST_F(Center, PluginFailureStillPollsAndTestBindingOnlyRoutes) {
  pluginFails = true;
  signedIn = true;
  NotificationCenter c(deps());
  c.init([](const std::string&) {});
  EXPECT_TRUE(c.pollTimerActive());
  EXPECT_EQ(updaterStarts, 1);

  // Under a test binding init still routes the launch payload but starts no timer and does not
  // poll. The polls are cleared first because the earlier centre polled during its own init.
  setTestBinding(true);
  NotificationCenter t(deps());
  polls.clear();
  t.notePendingLaunchPayload("p:x");
  t.init([this](const std::string& p) { routed.push_back(p); });
  setTestBinding(false);
  EXPECT_EQ(routed, std::vector<std::string>{"p:x"});
  EXPECT_FALSE(t.pollTimerActive());
  EXPECT_TRUE(polls.empty());
}

TEST(BackgroundTask, MarkerLivesInThePrivateCacheFolder) {
  zevo::test::TempDir home;
  g_setenv("XDG_CACHE_HOME", (home / "cache").c_str(), TRUE);
  std::vector<bool> polls;
  bool ok = kit::block_on(runBackgroundTask([&polls](bool fg) -> kit::Task<void> {
    polls.push_back(fg);
    co_return;
  }));
  // The path depends on XDG_CACHE_HOME, so it is taken before the variable is unset.
  const auto marker = backgroundTaskMarkerPath();
  g_unsetenv("XDG_CACHE_HOME");
  EXPECT_TRUE(ok);
  EXPECT_EQ(polls, std::vector<bool>{false});
  EXPECT_TRUE(marker.string().starts_with(home.path().string())) << marker;
  std::ifstream in(marker);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(text.starts_with("executeTask called ")) << text;
  struct stat st {};
  ASSERT_EQ(::stat(marker.parent_path().c_str(), &st), 0);
  // The mask keeps just the permission bits. The folder must be open to its owner alone (0700),
  // and so must the file (0600).
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(marker.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// There are two limits: a switch is rapid when it comes less than 320 ms after the last one, and a
// burst lasts less than 360 ms after a rapid switch. A rapid switch at 319 ms is still a burst 359
// ms later and ends at 360 ms. An ordinary switch starts no burst.
TEST(RapidSwitch, TimingAndBurst) {
  kit::VirtualClock clock;
  kit::ClockOverride o(clock);
  PageSwitchTiming::resetForTest();
  EXPECT_FALSE(isInRapidSwitchBurst());
  EXPECT_FALSE(PageSwitchTiming::recordSwitch()) << "the first switch is ordinary";
  clock.advance(319ms);
  EXPECT_TRUE(PageSwitchTiming::recordSwitch());
  clock.advance(359ms);
  EXPECT_TRUE(isInRapidSwitchBurst());
  clock.advance(1ms);
  EXPECT_FALSE(isInRapidSwitchBurst());
  EXPECT_FALSE(PageSwitchTiming::recordSwitch()) << "exactly 360 ms later";
  clock.advance(320ms);
  EXPECT_FALSE(PageSwitchTiming::recordSwitch()) << "exactly 320 ms is ordinary";
  EXPECT_FALSE(isInRapidSwitchBurst());
  PageSwitchTiming::resetForTest();
}

}  // namespace
}  // namespace zevo::ui

#include "ui/base/color_choice.h"

namespace zevo::ui {
namespace {

TEST(ColorChoiceActions, ChosenColourIsAppliedOnceAndCancelChangesNothing) {
  int ticks = 0;
  std::vector<Argb> applied;
  std::vector<Argb> initial;
  ColorChoice c;
  c.current = 0xFF102030u;
  c.onChosen = [&](Argb a) { applied.push_back(a); };
  // The tick is counted before it throws, so the test sees that both choosers tried it and carried
  // on after the failure.
  c.hapticTick = [&] {
    ++ticks;
    throw std::runtime_error("no haptics on this desktop");
  };
  c.showCustomColorSheet = [&](Argb init) -> kit::Task<std::optional<Argb>> {
    initial.push_back(init);
    co_return std::nullopt;  // closed with "Отмена"
  };
  c.pickAccentColor = [&](Argb init) -> kit::Task<std::optional<Argb>> {
    initial.push_back(init);
    co_return 0xFFABCDEFu;
  };
  kit::block_on(chooseCustomColor(c));
  EXPECT_TRUE(applied.empty());
  kit::block_on(chooseColorByEyedropper(c));
  EXPECT_EQ(applied, std::vector<Argb>{0xFFABCDEFu});
  EXPECT_EQ(initial, (std::vector<Argb>{0xFF102030u, 0xFF102030u}));
  EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace zevo::ui
