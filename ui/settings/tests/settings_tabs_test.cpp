// The "Моя волна" and "Приватность" tabs on a headless root: the lock of
// the characters until 30 listens (or a warm wave), a locked chip that only
// tells, the mood and filters stored through the wave service, the reset,
// the streak and ban lines, and incognito stored for the next start.
#include "ui/settings/settings_tabs.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <map>

#include "toolkit/ui/scrolling/scrollable.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/settings/tests/pushed_pages.h"
#include "ui/settings/tests/settings_golden.h"
#include "ui/wave/wave_service.h"

namespace zevo::ui {
namespace {

// Two separate stores back the tests: the wave service reads and writes `stored` through its core
// calls, while the tabs' own writers use `store`. A check has to look in the one its setting goes
// through, so the wave keys are in `stored` and "incognito" is in `store.values`.
class SettingsTabsTest : public ::testing::Test {
 protected:
  SettingsTabsTest() {
    WaveService::Deps d;
    d.core.setSetting = [this](std::string k, std::string v) -> kit::Task<void> {
      stored[k] = v;
      co_return;
    };
    // A key that was never written comes back as nullopt, not as an empty string, so the service
    // can tell "not stored" from a stored value.
    d.core.getSetting = [this](std::string k) -> kit::Task<std::optional<std::string>> {
      auto it = stored.find(k);
      co_return it == stored.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    d.player = [] { return nullptr; };
    wave = std::make_unique<WaveService>(std::move(d));
  }
  // The incognito test switches the shared language to English; without this, later tests in the
  // same process would look for Russian texts in an English page.
  ~SettingsTabsTest() override { i18n::uiLanguage().set("ru"); }
  SettingsWriters writers() {
    SettingsWriters w;
    w.prefs = &prefs;
    w.store = &store;
    return w;
  }
  // Runs the GLib work that is ready, then a pump of the harness, three times over, since either
  // may queue work for the other. FALSE keeps the loop from blocking, so a timer that is not yet
  // due is not waited for.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      h.pump();
    }
  }
  void tap(const std::string& key) {
    h.tapKey(kit::Key(key));
    settle();
  }

  // Declared before `wave`, whose callbacks write here through `this`: members are destroyed in
  // reverse order, so the map outlives the service.
  std::map<std::string, std::string> stored;
  std::unique_ptr<WaveService> wave;
  UiPreferences prefs;
  MemorySettings store;
  // Last, so it is destroyed first, before the service, preferences and store that the shown tabs
  // were given pointers to.
  test::ScreenHarness h;
};

TEST_F(SettingsTabsTest, CharactersUnlockAtThirtyListensOrAWarmWave) {
  struct Case {
    int listened;
    bool warm;
    bool unlocked;
  };
  // Both sides of the threshold: 29 stays locked and 30 is already enough. With 0 listens only the
  // warm flag can unlock. Each case expects either the character's description or the "29 / 30"
  // line, not both.
  const Case cases[] = {{29, false, false}, {30, false, true}, {31, false, true}, {0, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listened);
    wave->waveListenedCount.set(c.listened);
    wave->waveWarm.set(c.warm);
    h.show(kit::scrollView(waveTab(writers(), wave.get())), {1000, 1000});
    settle();
    EXPECT_EQ(h.shows("Как часто предлагать незнакомые треки"), c.unlocked);
    EXPECT_EQ(
        h.shows(std::to_string(c.listened) + " / 30 прослушиваний до разблокировки характеров"),
        !c.unlocked);
  }
}

TEST_F(SettingsTabsTest, ChipsSwitchesAndResetGoThroughTheWaveService) {
  // 12 is under 30, so the character chips start locked, which the first tap below relies on.
  wave->waveListenedCount.set(12);
  wave->waveStreak.set({5, 7});
  wave->waveBans.set({{"a", "Artist A"}, {"b", "Artist B"}});
  h.show(kit::scrollView(waveTab(writers(), wave.get())), {1000, 1100});
  settle();
  EXPECT_TRUE(h.shows("12 / 30 прослушиваний до разблокировки характеров"));
  EXPECT_TRUE(h.shows("Текущая серия: 5"));
  EXPECT_TRUE(h.shows("2 скрыто из волны"));
  EXPECT_TRUE(test::settingsGolden(h, "settings_wave_ru"));

  tap("wave_character_3");
  EXPECT_EQ(wave->waveCharacter.value(), 0) << "a locked chip changes nothing";
  EXPECT_TRUE(h.shows("Послушайте ещё немного треков, чтобы открыть все режимы"));
  tap("wave_mood_2");
  EXPECT_EQ(wave->waveMood.value(), 2);
  // A key that was not written would read as an empty string here and fail the comparison.
  EXPECT_EQ(stored["wave_mood_v1"], "2");
  // The mood, the duration filter and the streak are moved off their starting values first, so
  // that the checks after the reset can tell what it restores from what it leaves alone.
  tap("wave_duration");
  EXPECT_FALSE(wave->waveDurationFilter.value());
  tap("wave_streak");
  EXPECT_TRUE(wave->waveShowStreak.value());

  tap("wave_reset");
  EXPECT_EQ(wave->waveMood.value(), 0);
  EXPECT_EQ(wave->waveCharacter.value(), 0);
  EXPECT_TRUE(wave->waveDurationFilter.value());
  EXPECT_TRUE(wave->waveShowStreak.value()) << "the flame is not reset";
  // The reset has to reach the store too, not only the value in memory.
  EXPECT_EQ(stored["wave_dur_filter_v1"], "1");
}

TEST_F(SettingsTabsTest, IncognitoIsStoredAndTheCommunityRowsWait) {
  h.show(kit::scrollView(privacyTab(writers())), {1000, 700});
  settle();
  tap("privacy_incognito");
  EXPECT_TRUE(prefs.incognitoMode.value());
  EXPECT_EQ(store.values["incognito"], "1");
  // The second tap also turns the switch back off, so the golden image shows it off.
  tap("privacy_incognito");
  EXPECT_EQ(store.values["incognito"], "0");
  EXPECT_TRUE(test::settingsGolden(h, "settings_privacy_ru"));
  // The page is not shown again after the switch: the tab on screen has to take up the new
  // language by itself.
  i18n::uiLanguage().set("en");
  settle();
  EXPECT_TRUE(h.shows("Incognito mode"));
}

TEST_F(SettingsTabsTest, TheFriendsRowOpensItsDialogAndAPickedPersonOpensTheirProfile) {
  MemorySettings navStore;
  DesktopNavState nav{navStore};
  int opened = 0;
  // Keeps the callback that the row hands to its opener, so the test can play the part of the
  // dialog and choose a person later.
  std::function<void(const std::string&)> pick;
  PrivacyTabLinks links;
  links.friendRequests = [&](kit::BuildContext&, std::function<void(const std::string&)> open) {
    ++opened;
    pick = std::move(open);
  };
  h.show(kit::scrollView(privacyTab(writers(), &nav, links)), {1000, 700});
  settle();
  // The privacy dialog has no opener here: its row stays dimmed and deaf.
  tap("privacy_settings");
  EXPECT_EQ(opened, 0);
  tap("privacy_friends");
  ASSERT_EQ(opened, 1);
  ASSERT_TRUE(pick);
  PushedPages root;
  EXPECT_NE(nav.tab, DesktopNavTab::userProfile) << "closing without a pick changes nothing";
  pick("vera");
  // The main window shows the person's profile in its tab; nothing is pushed.
  EXPECT_EQ(nav.tab, DesktopNavTab::userProfile);
  EXPECT_EQ(nav.userHandle, "vera");
  EXPECT_TRUE(root.profiles.empty());
  EXPECT_TRUE(root.pages.empty());

  int privacyOpened = 0;
  links.privacy = [&](kit::BuildContext&) { ++privacyOpened; };
  // An empty view replaces the tab first, so that the next one is built anew with the privacy
  // opener set.
  h.root.setView(kit::sizedBox(0.0, 0.0));
  h.pump();
  h.show(kit::scrollView(privacyTab(writers(), &nav, links)), {1000, 700});
  settle();
  tap("privacy_settings");
  EXPECT_EQ(privacyOpened, 1);
}

}  // namespace
}  // namespace zevo::ui
