// The settings page's dialogs on a headless root: the shortcut list with
// and without its quit action, opened from the interface tab's row and
// closed by its buttons; goldens in Russian and English.
#include "ui/settings/settings_dialogs.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "toolkit/ui/overlays/navigator.h"
#include "ui/app/i18n/translate.h"
#include "ui/app/settings_store.h"
#include "ui/app/ui_preferences.h"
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

}  // namespace
}  // namespace zevo::ui
