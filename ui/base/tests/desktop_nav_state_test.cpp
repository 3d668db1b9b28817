/*
 * Drives the desktop navigation state through tab changes, the player, the side panel and stored
 * preferences, using an in-memory settings store. A listener counts notifications, because a call
 * that changes nothing must stay silent. Coroutine setters are run to completion before their
 * effects are checked, both in the state and in the stored text. The later tests cover handle and
 * zoom helpers and the choice between opening a profile in the shell and pushing it as a route.
 */
#include "ui/base/desktop_nav_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zevo::ui {
namespace {

using Tab = DesktopNavTab;
using Side = DesktopSideMode;

// Member order matters: nav is built over store and so comes after it, and sub is declared last so
// that the subscription ends before the counter and nav are destroyed.
class NavState : public ::testing::Test {
 protected:
  NavState() : nav(store) {
    sub = nav.listen([this] { ++notified; });
  }
  // Rules that hold after any operation: playerExpanded mirrors the player tab, lastSideMode names
  // a real panel so it can be reopened, and a disabled side panel has no mode.
  void checkInvariants() {
    EXPECT_EQ(nav.playerExpanded, nav.tab == Tab::player);
    EXPECT_NE(nav.lastSideMode, Side::none);
    if (!nav.rightSideEnabled) {
      EXPECT_EQ(nav.sideMode, Side::none);
    }
  }
  void run(kit::Task<void> t) { kit::block_on(std::move(t)); }

  MemorySettings store;
  DesktopNavState nav;
  int notified = 0;
  kit::Subscription sub;
};

TEST_F(NavState, FreshStateAndBackOnHome) {
  EXPECT_EQ(nav.tab, Tab::home);
  EXPECT_EQ(nav.previousTab, Tab::home);
  EXPECT_EQ(nav.navWidth, 236);
  EXPECT_EQ(nav.sideWidth, 340);
  EXPECT_EQ(nav.lastSideMode, Side::queue);
  EXPECT_TRUE(nav.rightSideEnabled);
  nav.goBack();
  EXPECT_EQ(nav.tab, Tab::home);
  checkInvariants();
}

TEST_F(NavState, SelectingTheShownTabAgainDoesNotNotify) {
  nav.select(Tab::library);
  EXPECT_EQ(notified, 1);
  nav.select(Tab::library);
  EXPECT_EQ(notified, 1);
  nav.openLibraryCollection("pl1");
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(nav.previousTab, Tab::library);
  // The tab is already library, yet this is a change, because it clears the open collection.
  nav.select(Tab::library);  // back to the overview
  EXPECT_EQ(notified, 3);
  EXPECT_EQ(nav.collectionId, std::nullopt);
  EXPECT_EQ(nav.previousTab, Tab::library);
  checkInvariants();
}

TEST_F(NavState, PlayerOpensAndClosesBackToTheTabBelow) {
  nav.select(Tab::library);
  nav.setPlayerExpanded(true);
  EXPECT_EQ(nav.tab, Tab::player);
  checkInvariants();
  // Counts are compared with a saved value here, since earlier steps have already notified.
  const int before = notified;
  nav.setPlayerExpanded(true);
  EXPECT_EQ(notified, before);
  nav.setPlayerExpanded(false);
  EXPECT_EQ(nav.tab, Tab::library);
  checkInvariants();
  nav.togglePlayerExpanded();
  EXPECT_EQ(nav.tab, Tab::player);
  nav.select(Tab::history);
  EXPECT_EQ(nav.previousTab, Tab::library) << "the player never becomes the previous tab";
  checkInvariants();
}

// Pages opened over the player record the player as previous tab, but going back must not reopen
// it, so goBack falls to home.
TEST_F(NavState, OpenOperationsFromThePlayerGoBackHome) {
  struct Case {
    const char* name;
    std::function<void(DesktopNavState&)> open;
    Tab tab;
  };
  const Case cases[] = {
      {"profile", [](DesktopNavState& n) { n.openUserProfile("bob"); }, Tab::userProfile},
      {"shared", [](DesktopNavState& n) { n.openSharedPlaylist("c0de"); }, Tab::sharedPlaylist},
      {"artist", [](DesktopNavState& n) { n.openArtist("Muse"); }, Tab::artist},
      {"settings", [](DesktopNavState& n) { n.openSettingsSection(); }, Tab::settings},
      {"album", [](DesktopNavState& n) { n.openAlbum(std::any(1)); }, Tab::album},
      {"mix", [](DesktopNavState& n) { n.openCollection(std::any(2)); }, Tab::collection},
  };
  for (const auto& c : cases) {
    MemorySettings s;
    DesktopNavState n(s);
    // A tab other than home below the player, so that ending on home cannot be mistaken for a
    // return to that tab.
    n.select(Tab::search);
    n.setPlayerExpanded(true);
    c.open(n);
    EXPECT_EQ(n.tab, c.tab) << c.name;
    EXPECT_FALSE(n.playerExpanded) << c.name;
    EXPECT_EQ(n.previousTab, Tab::player) << c.name;
    n.goBack();
    EXPECT_EQ(n.tab, Tab::home) << c.name;
  }
  nav.openUserProfile("bob");
  EXPECT_EQ(nav.userHandle, "bob");
  nav.openSharedPlaylist("c0de");
  EXPECT_EQ(nav.sharedPlaylistId, "c0de");
  // Pages opened from another page remember it, so back returns to the profile and not to home.
  EXPECT_EQ(nav.previousTab, Tab::userProfile);
  nav.goBack();
  EXPECT_EQ(nav.tab, Tab::userProfile);
}

// Unlike the pages in the test before, a library collection does not record the player: week, the
// tab below it, stays the previous tab.
TEST_F(NavState, LibraryCollectionFromThePlayerKeepsThePreviousTab) {
  nav.select(Tab::week);
  nav.setPlayerExpanded(true);
  nav.openLibraryCollection("__downloads__");
  EXPECT_EQ(nav.tab, Tab::library);
  EXPECT_EQ(nav.previousTab, Tab::week);
  const int before = notified;
  nav.openLibraryCollection("__downloads__");
  EXPECT_EQ(notified, before);
  checkInvariants();
}

TEST_F(NavState, SettingsRequestsCountEveryCall) {
  nav.openSettingsSection();
  // Set directly, without a notification or a new request. The next call has to put the section
  // back to 4 and raise the counter although the settings tab is already shown.
  nav.settingsSection = 1;  // the user moved on
  nav.openSettingsSection();
  EXPECT_EQ(nav.settingsRequest, 2);
  EXPECT_EQ(nav.settingsSection, 4);
}

TEST_F(NavState, SideModeToggleRule) {
  // With the panel closed, none means open the last mode, which starts as queue. Asking for the
  // mode already shown closes the panel, as the next call does.
  nav.setSideMode(Side::none);
  EXPECT_EQ(nav.sideMode, Side::queue);
  nav.setSideMode(Side::queue);
  EXPECT_EQ(nav.sideMode, Side::none);
  nav.setSideMode(Side::queue);
  nav.setSideMode(Side::lyrics);
  EXPECT_EQ(nav.sideMode, Side::lyrics);
  EXPECT_EQ(nav.lastSideMode, Side::lyrics);
  // None closes an open panel but leaves lastSideMode at lyrics, so the second none brings lyrics
  // back and not queue.
  nav.setSideMode(Side::none);
  EXPECT_EQ(nav.sideMode, Side::none);
  nav.setSideMode(Side::none);
  EXPECT_EQ(nav.sideMode, Side::lyrics);
  checkInvariants();
}

TEST_F(NavState, SidePanelOverThePlayer) {
  nav.toggleSideOverPlayer();  // not on the player: nothing
  EXPECT_EQ(notified, 0);
  nav.setPlayerExpanded(true);
  // No mode was chosen yet, so the toggle also picks the last one, queue; without it the panel
  // would have nothing to show.
  nav.toggleSideOverPlayer();
  EXPECT_TRUE(nav.sideOverPlayer);
  EXPECT_EQ(nav.sideMode, Side::queue);
  EXPECT_TRUE(nav.sidePanelVisible());
  nav.toggleSideOverPlayer();
  EXPECT_FALSE(nav.sideOverPlayer);
  EXPECT_FALSE(nav.sidePanelVisible());
}

TEST_F(NavState, DisabledSidePanelIgnoresModesAndRemembersTheLastOne) {
  nav.setSideMode(Side::lyrics);
  run(nav.setRightSideEnabled(false));
  EXPECT_EQ(nav.sideMode, Side::none);
  EXPECT_EQ(store.values["ui_desktop_right_side_enabled"], "0");
  const int before = notified;
  // Ignored altogether, not saved for later: enabling the panel below restores lyrics, the mode
  // from before it was disabled.
  nav.setSideMode(Side::queue);
  nav.setPlayerExpanded(true);
  nav.toggleSideOverPlayer();
  EXPECT_EQ(nav.sideMode, Side::none);
  EXPECT_FALSE(nav.sideOverPlayer);
  EXPECT_EQ(notified, before + 1);  // only the player change
  run(nav.setRightSideEnabled(true));
  EXPECT_EQ(nav.sideMode, Side::lyrics);
  EXPECT_EQ(store.values["ui_desktop_right_side_enabled"], "1");
  checkInvariants();
}

TEST_F(NavState, LoadPrefsWithNothingStoredChangesNothing) {
  run(nav.loadPrefs());
  EXPECT_EQ(notified, 0);
  EXPECT_FALSE(nav.navHidden);
  EXPECT_TRUE(nav.rightSideEnabled);
}

// Each stored value takes a different path: " 1 " is trimmed and read as true, 500 is cut to the
// upper limit 360, and "wide" is not a number, so the width stays 340.
TEST_F(NavState, LoadPrefsTrimsClampsAndNotifiesOnce) {
  store.values = {{"ui_desktop_nav_hidden", " 1 "},
                  {"ui_desktop_right_side_enabled", "0"},
                  {"ui_desktop_nav_width", "500"},
                  {"ui_desktop_side_width", "wide"}};
  nav.setSideMode(Side::queue);  // opened before the load finished
  // Opening the panel notified once, so the count is reset to measure the load alone.
  notified = 0;
  run(nav.loadPrefs());
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(nav.navHidden);
  EXPECT_FALSE(nav.rightSideEnabled);
  // The loaded switch must close a panel that is already open, or the disabled state would break
  // the fixture's rule.
  EXPECT_EQ(nav.sideMode, Side::none);
  EXPECT_EQ(nav.navWidth, 360);
  EXPECT_EQ(nav.sideWidth, 340);
}

TEST_F(NavState, LoadPrefsSmallDifferencesAndFailures) {
  // 236.05 is only 0.05 away from the current 236, too little to replace it, and "yes" does not
  // count as true.
  store.values = {{"ui_desktop_nav_width", "236.05"}, {"ui_desktop_nav_hidden", "yes"}};
  // A read that throws is swallowed and its preference keeps the value it had; the load itself
  // does not fail.
  store.failing = {"ui_desktop_right_side_enabled"};
  run(nav.loadPrefs());
  EXPECT_EQ(nav.navWidth, 236);
  EXPECT_FALSE(nav.navHidden);
  EXPECT_EQ(notified, 0);
}

TEST_F(NavState, WidthSetters) {
  // The second argument asks for the width to be stored. 100 is raised to the lower limit 180
  // first, so the store gets the limited value with one decimal.
  run(nav.setNavWidth(100, true));
  EXPECT_EQ(nav.navWidth, 180);
  EXPECT_EQ(store.values["ui_desktop_nav_width"], "180.0");
  // NaN passes through ordinary range comparisons unnoticed, so it needs its own check; nothing is
  // stored.
  run(nav.setSideWidth(std::numeric_limits<double>::quiet_NaN(), true));
  EXPECT_FALSE(store.values.contains("ui_desktop_side_width"));
  notified = 0;
  run(nav.setSideWidth(340.005));
  EXPECT_EQ(notified, 0);
  // Too small a step to notify, but a requested write still happens, as at the end of a slow drag.
  run(nav.setSideWidth(340.005, true));
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(store.values["ui_desktop_side_width"], "340.0");
  run(nav.setSideWidth(1000));
  EXPECT_EQ(nav.sideWidth, 540);
}

TEST_F(NavState, HiddenSidebarIsStoredAndWriteFailuresAreIgnored) {
  run(nav.toggleNavHidden());
  EXPECT_TRUE(nav.navHidden);
  EXPECT_EQ(store.values["ui_desktop_nav_hidden"], "1");
  // The switch still takes effect in memory when the store refuses the write.
  store.failing = {"ui_desktop_nav_hidden"};
  EXPECT_NO_THROW(run(nav.setNavHidden(false)));
  EXPECT_FALSE(nav.navHidden);
  // The failed attempt above is in this count, so equality shows that no further write was even
  // tried.
  const int writes = store.writes["ui_desktop_nav_hidden"];
  run(nav.setNavHidden(false));  // unchanged: no write
  EXPECT_EQ(store.writes["ui_desktop_nav_hidden"], writes);
}

TEST(NavHelpers, ProfileHandleOfAndZoom) {
  EXPECT_EQ(profileHandleOf(std::string("ann"), 5), "ann");
  // An empty name counts as missing and falls back to the numeric id; without a name and with id 0
  // there is no handle.
  EXPECT_EQ(profileHandleOf(std::string(""), 5), "id:5");
  EXPECT_EQ(profileHandleOf(std::nullopt, 0), "");
  // 1.2 lies 0.05 from 1.25 and farther from the other steps. Values below the range land on its
  // lowest step, 0.9, and a value that is not finite gives 1.0.
  EXPECT_EQ(nearestUiZoom(1.2), 1.25);
  EXPECT_EQ(nearestUiZoom(0.5), 0.9);
  EXPECT_EQ(nearestUiZoom(0.95), 0.9);  // a tie keeps the earlier step
  EXPECT_EQ(nearestUiZoom(INFINITY), 1.0);
  EXPECT_EQ(formatWidth(236), "236.0");

  MemorySettings s;
  // Blank text holds no number and leaves the zoom at 1.0.
  s.values["ui_desktop_zoom"] = " ";
  kit::block_on(loadUiZoom(s));
  EXPECT_EQ(uiZoom().value(), 1.0);
  s.values["ui_desktop_zoom"] = "1.2";
  kit::block_on(loadUiZoom(s));
  EXPECT_EQ(uiZoom().value(), 1.25);
  // The zoom is shared by the whole process, so it is put back for the tests that follow.
  uiZoom().set(1.0);
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

TEST(OpenProfileByHandle, OwnProfileOtherProfilesAndOutsideTheShell) {
  MemorySettings s;
  DesktopNavState nav(s);
  std::vector<std::string> pushed;
  // Stands for the route used when there is no navigation state; the tests with nav must leave
  // pushed empty.
  auto push = [&pushed](const std::string& h, const std::optional<UserCard>&) {
    pushed.push_back(h);
  };
  const UserCard me{std::string("me"), 7};

  openProfileByHandle(&nav, "", std::nullopt, me, push);
  EXPECT_EQ(nav.tab, DesktopNavTab::home) << "nothing to open";
  openProfileByHandle(&nav, "me", std::nullopt, me, push);
  EXPECT_EQ(nav.tab, DesktopNavTab::profile);
  nav.select(DesktopNavTab::home);
  // The own profile is also recognised by its id form, built from the 7 in me.
  openProfileByHandle(&nav, "id:7", std::nullopt, me, push);
  EXPECT_EQ(nav.tab, DesktopNavTab::profile);
  // With an empty handle the card supplies one: no name and id 9 give id:9.
  openProfileByHandle(&nav, "", UserCard{std::nullopt, 9}, me, push);
  EXPECT_EQ(nav.tab, DesktopNavTab::userProfile);
  EXPECT_EQ(nav.userHandle, "id:9");

  openProfileByHandle(nullptr, "me", std::nullopt, me, push);
  EXPECT_TRUE(pushed.empty()) << "own profile outside the shell does nothing";
  openProfileByHandle(nullptr, "ann", std::nullopt, me, push);
  EXPECT_EQ(pushed, std::vector<std::string>{"ann"});
}

}  // namespace
}  // namespace zevo::ui
