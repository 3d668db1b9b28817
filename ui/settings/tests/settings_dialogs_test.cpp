// The settings page's dialogs on a headless root: the shortcut list with
// and without its quit action, opened from the interface tab's row and
// closed by its buttons; the hidden artists following their list; the
// output device picker and the playback tab's choice through it; goldens
// in Russian and English.
#include "ui/settings/settings_dialogs.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "toolkit/ui/overlays/navigator.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/ui_preferences.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/tests/settings_golden.h"

namespace zevo::ui {
namespace {

class SettingsDialogsTest : public ::testing::Test {
 protected:
  ~SettingsDialogsTest() override { i18n::uiLanguage().set("ru"); }
  void settle() {
    for (int i = 0; i < 4; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      h.pump();
    }
  }
  // A new home route: the harness's navigator keeps its first one.
  void show(kit::ViewPtr v, kit::Size size) {
    h.root.setView(kit::sizedBox(0.0, 0.0));
    h.pump();
    h.show(std::move(v), size);
    settle();
  }
  test::ScreenHarness h;
};

TEST_F(SettingsDialogsTest, TheShortcutListEndsWithQuitOnlyWhenItIsGiven) {
  int quits = 0;
  show(kit::align(kit::Alignment::center(), hotkeysDialog([&] { ++quits; })), {600, 520});
  for (const char* keys : {"Space", "← / →", "↑ / ↓", "M", "Ctrl + K / /", "Esc"})
    EXPECT_TRUE(h.shows(keys)) << keys;
  EXPECT_TRUE(h.shows("Быстрый поиск"));
  EXPECT_TRUE(test::settingsGolden(h, "settings_hotkeys_ru"));
  h.tapKey(kit::Key("hotkeys_quit"));
  EXPECT_EQ(quits, 1);
  i18n::uiLanguage().set("en");
  show(kit::align(kit::Alignment::center(), hotkeysDialog([&] { ++quits; })), {600, 520});
  EXPECT_TRUE(h.shows("Quit the app"));
  EXPECT_TRUE(h.shows("Hotkeys"));
  EXPECT_TRUE(test::settingsGolden(h, "settings_hotkeys_en"));
  i18n::uiLanguage().set("ru");

  show(kit::align(kit::Alignment::center(), hotkeysDialog()), {600, 520});
  EXPECT_TRUE(h.shows("Esc"));
  EXPECT_FALSE(h.shows("Выйти из приложения"));
  EXPECT_FALSE(h.shows("Закрыть"));
}

TEST_F(SettingsDialogsTest, TheInterfaceRowOpensTheShortcutsAndTheirButtonsCloseThem) {
  UiPreferences prefs;
  MemorySettings store;
  SettingsWriters w;
  w.prefs = &prefs;
  w.store = &store;
  h.show(settingsPage(nullptr, w), {1000, 2400});
  settle();
  EXPECT_TRUE(h.shows("Space, ← / →, ↑ / ↓, M, Ctrl+K, Esc"));
  h.tapKey(kit::Key("settings_hotkeys"));
  settle();
  ASSERT_TRUE(h.shows("Горячие клавиши") && h.shows("Ctrl + K / /"));
  h.tapKey(kit::Key("hotkeys_close"));
  settle();
  EXPECT_FALSE(h.shows("Ctrl + K / /")) << "\"Закрыть\" closes it";
  h.tapKey(kit::Key("settings_hotkeys"));
  settle();
  ASSERT_TRUE(h.shows("Ctrl + K / /"));
  h.tapKey(kit::Key("settings_dialog_close"));
  settle();
  EXPECT_FALSE(h.shows("Ctrl + K / /")) << "the header's close button closes it";
}

TEST_F(SettingsDialogsTest, HiddenArtistsFollowTheirListAndComeBackOneByOne) {
  kit::ValueNotifier<std::vector<WaveBan>> bans;
  std::vector<std::string> unhidden;
  HiddenArtistsSource source;
  source.bans = &bans;
  source.unhide = [&](std::string key, std::string name) -> kit::Task<void> {
    unhidden.push_back(key + "/" + name);
    if (key == "stuck") throw std::runtime_error("offline");
    bans.update([&](std::vector<WaveBan>& list) {
      std::erase_if(list, [&](const WaveBan& b) { return b.key == key; });
    });
    co_return;
  };
  show(kit::align(kit::Alignment::center(), settingsHiddenArtistsDialog(source)), {600, 600});
  EXPECT_TRUE(h.shows("Скрытые исполнители"));
  EXPECT_TRUE(h.shows("Вы никого не скрывали из Моей волны"));
  EXPECT_TRUE(test::settingsGolden(h, "settings_hidden_artists_empty_ru"));

  bans.update([](std::vector<WaveBan>& list) {
    list = {{"artist:a", "Aurora"}, {"stuck", "Boards of Canada"}, {"artist:c", "Caribou"}};
  });
  settle();
  EXPECT_FALSE(h.shows("Вы никого не скрывали из Моей волны"));
  EXPECT_TRUE(h.shows("Boards of Canada"));
  EXPECT_TRUE(test::settingsGolden(h, "settings_hidden_artists_ru"));
  h.tapKey(kit::Key("hidden_artist_back_artist:a"));
  settle();
  EXPECT_FALSE(h.shows("Aurora"));
  EXPECT_TRUE(h.shows("Caribou")) << "the dialog stays open";
  // A failed request leaves the artist listed.
  h.tapKey(kit::Key("hidden_artist_back_stuck"));
  settle();
  EXPECT_TRUE(h.shows("Boards of Canada"));
  EXPECT_EQ(unhidden, (std::vector<std::string>{"artist:a/Aurora", "stuck/Boards of Canada"}));

  i18n::uiLanguage().set("en");
  show(kit::align(kit::Alignment::center(), settingsHiddenArtistsDialog(source)), {600, 600});
  EXPECT_TRUE(test::settingsGolden(h, "settings_hidden_artists_en"));
}

// The tab's row reads the stored device and the engine's list, the picker
// marks the choice, and a choice switches the engine, stores the name and
// closes the picker; a refused switch keeps the device shown before.
TEST_F(SettingsDialogsTest, TheOutputDeviceIsChosenInThePickerAndStored) {
  UiPreferences prefs;
  MemorySettings store;
  store.values["win_audio_device"] = "Gone Device";
  std::vector<std::optional<std::string>> switched;
  bool refuse = false;
  SettingsWriters w;
  w.prefs = &prefs;
  w.store = &store;
  w.audioDevices = []() -> kit::Task<std::vector<std::string>> {
    co_return std::vector<std::string>{"HDA Intel PCH", "USB Audio"};
  };
  w.setAudioDevice = [&](std::optional<std::string> d) -> kit::Task<void> {
    if (refuse) throw std::runtime_error("device busy");
    switched.push_back(d);
    co_return;
  };
  MemorySettings navStore;
  DesktopNavState nav{navStore};
  nav.settingsSection = int(SettingsTab::playback);
  h.show(settingsPage(&nav, w), {1000, 1400});
  settle();
  EXPECT_TRUE(h.shows("Gone Device")) << "the stored name, as the row's subtitle";

  h.tapKey(kit::Key("settings_output"));
  settle();
  ASSERT_TRUE(h.shows("USB Audio"));
  EXPECT_TRUE(h.shows("Системное по умолчанию"));
  EXPECT_TRUE(test::settingsGolden(h, "settings_output_device_ru"));
  h.tapKey(kit::Key("output_device_2"));
  settle();
  EXPECT_EQ(switched, (std::vector<std::optional<std::string>>{"USB Audio"}));
  EXPECT_EQ(store.values["win_audio_device"], "USB Audio");
  EXPECT_FALSE(h.shows("HDA Intel PCH")) << "the picker closed";
  EXPECT_TRUE(h.shows("Вывод звука: USB Audio"));

  h.tapKey(kit::Key("settings_output"));
  settle();
  h.tapKey(kit::Key("output_device_0"));
  settle();
  EXPECT_EQ(switched.back(), std::nullopt);
  EXPECT_EQ(store.values["win_audio_device"], "");
  EXPECT_TRUE(h.shows("Вывод звука: Системное по умолчанию"));

  refuse = true;
  h.tapKey(kit::Key("settings_output"));
  settle();
  h.tapKey(kit::Key("output_device_1"));
  settle();
  EXPECT_TRUE(h.shows("Ошибка: device busy"));
  EXPECT_EQ(store.values["win_audio_device"], "");
  EXPECT_FALSE(h.shows("HDA Intel PCH")) << "the picker closes after a refusal too";

  i18n::uiLanguage().set("en");
  show(settingsPage(&nav, w), {1000, 1400});
  h.tapKey(kit::Key("settings_output"));
  settle();
  ASSERT_TRUE(h.shows("USB Audio"));
  EXPECT_TRUE(h.shows("System default"));
  EXPECT_TRUE(test::settingsGolden(h, "settings_output_device_en"));
}

// With no devices reported only the system default is offered, and it is
// the chosen one when nothing is stored.
TEST_F(SettingsDialogsTest, WithoutDevicesThePickerOffersTheSystemDefaultAlone) {
  std::vector<std::optional<std::string>> chosen;
  OutputDevicePickerOptions o;
  o.title = "Устройство вывода (ALSA / PipeWire)";
  o.onSelect = [&](std::optional<std::string> d) -> kit::Task<void> {
    chosen.push_back(d);
    co_return;
  };
  show(kit::align(kit::Alignment::center(), outputDevicePicker(o)), {600, 600});
  EXPECT_TRUE(h.shows("Системное по умолчанию"));
  EXPECT_FALSE(test::boundsOfKey(h.root, kit::Key("output_device_1")).has_value());
  h.tapKey(kit::Key("output_device_0"));
  settle();
  EXPECT_EQ(chosen, (std::vector<std::optional<std::string>>{std::nullopt}));
}

}  // namespace
}  // namespace zevo::ui
