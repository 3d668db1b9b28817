// The real zevo_music on a private X server: each tab of the settings page
// from its bar; the interface tab's new settings clicked one after another (snow off, the "Zevo
// Vinyl Gold" preset, a teal background colour, the car progress bar, the background pause only
// when minimised, the side panel off, English) act at once and are stored; the language change
// keeps the settings page; after a restart the program shows the same settings page as before it
// quit, stores nothing else over them, and the hot keys dialog opens from its row. (Before, the
// language change sent the shell back to its home page.)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "ui/settings/tests/settings_program_fixture.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using test::differing;

// The 1280 × 820 window: the sidebar's "Настройки", then places on the
// interface tab as it scrolls (the wheel moves it 50 px a step).
constexpr int kSettingsX = 100, kSettingsY = 281;
constexpr int kSnowX = 850, kSnowY = 285;
// The tab bar: "Интерфейс", "Моя волна", "Воспроизведение", "Приватность",
// "Память и данные".
constexpr int kTabsY = 207;
constexpr int kTabX[] = {348, 465, 588, 708, 838};
constexpr int kGoldPresetX = 730, kGoldPresetY = 510;
// 15 steps down: the background row's modes, then its swatches.
constexpr int kColourModeX = 390, kColourModeY = 256;
constexpr int kTealX = 458, kTealY = 301;
// 12 more: the window section.
constexpr int kCarX = 470, kCarY = 433;
constexpr int kMinimisedX = 441, kMinimisedY = 335;
constexpr int kSidePanelX = 852, kSidePanelY = 593;
// Without the side panel the page is centred (760 px) and at its end.
constexpr int kEnglishX = 515, kEnglishY = 590;
constexpr int kHotkeysX = 760, kHotkeysY = 653;

class SettingsRestartProgramTest : public test::SettingsProgramTest {
 protected:
  SettingsRestartProgramTest() : SettingsProgramTest("settings_restart") {}
  // The wheel over the page: `steps` down, or up when negative.
  void scroll(zevo::test::ProgramRun& app, int steps) {
    zevo::test::run_tool(
        {"xdotool", "mousemove", "--window", std::to_string(app.window()), "600", "420"},
        x_.display());
    for (int i = 0; i < std::abs(steps); ++i) {
      zevo::test::run_tool({"xdotool", "click", steps > 0 ? "5" : "4"}, x_.display());
      std::this_thread::sleep_for(60ms);
    }
    settled(app);
  }
};

TEST_F(SettingsRestartProgramTest, TheInterfaceTabsSettingsActAtOnceAndAreBackAfterARestart) {
  zevo::test::Shot fresh, beforeTop, beforeEnd;
  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
    ASSERT_TRUE(click(app, kSettingsX, kSettingsY));
    fresh = settled(app, "01_fresh");

    ASSERT_TRUE(click(app, kSnowX, kSnowY));
    EXPECT_TRUE(stored("ui_ny_snow_v1", "0")) << setting("ui_ny_snow_v1");
    // Each tab from the bar shows its own contents; the first comes back as it was.
    const zevo::test::Shot interfaceTab = settled(app, "01_tab_0");
    zevo::test::Shot previous = interfaceTab;
    for (int t = 1; t < 5; ++t) {
      ASSERT_TRUE(click(app, kTabX[t], kTabsY));
      const zevo::test::Shot shot = settled(app, "01_tab_" + std::to_string(t));
      EXPECT_GT(differing(shot, previous), 20000) << "tab " << t << " showed nothing new";
      previous = shot;
    }
    ASSERT_TRUE(click(app, kTabX[0], kTabsY));
    EXPECT_LT(differing(settled(app, "01_tab_0_again"), interfaceTab), 600)
        << "the interface tab did not come back (see test-shots)";
    ASSERT_TRUE(click(app, kGoldPresetX, kGoldPresetY));
    EXPECT_TRUE(stored("ui_theme_preset", "obsidian_gold")) << setting("ui_theme_preset");
    EXPECT_TRUE(stored("ui_accent", "#F5C438")) << setting("ui_accent");

    scroll(app, 15);
    ASSERT_TRUE(click(app, kColourModeX, kColourModeY));
    ASSERT_TRUE(click(app, kTealX, kTealY));
    EXPECT_TRUE(
        stored("profile_theme_v1", R"({"mode":"color","color":"#2ec4b6","accent":"#f5c438"})"))
        << setting("profile_theme_v1");

    scroll(app, 12);
    ASSERT_TRUE(click(app, kCarX, kCarY));
    EXPECT_TRUE(stored("ui_desktop_progress_companion", "car"))
        << setting("ui_desktop_progress_companion");
    ASSERT_TRUE(click(app, kMinimisedX, kMinimisedY));
    EXPECT_TRUE(stored("ui_anim_pause_policy", "minimized")) << setting("ui_anim_pause_policy");
    ASSERT_TRUE(click(app, kSidePanelX, kSidePanelY));
    EXPECT_TRUE(stored("ui_desktop_right_side_enabled", "0"))
        << setting("ui_desktop_right_side_enabled");
    const zevo::test::Shot russianEnd = settled(app, "02_russian_end");

    ASSERT_TRUE(click(app, kEnglishX, kEnglishY));
    EXPECT_TRUE(stored("ui_lang", "en")) << setting("ui_lang");
    // The shell is rebuilt in English and stays on the settings page.
    const zevo::test::Shot english = settled(app, "03_english_end");
    EXPECT_GT(differing(english, russianEnd), 2000) << "the texts did not change";
    EXPECT_LT(differing(english, russianEnd), 40000) << "not the settings page any more";
    scroll(app, -60);
    beforeTop = settled(app, "04_before_quit_top");
    scroll(app, 60);
    beforeEnd = settled(app, "05_before_quit_end");
  }
  EXPECT_GT(differing(beforeTop, fresh), 40000) << "the settings changed nothing on screen";

  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name after the restart";
    ASSERT_TRUE(click(app, kSettingsX, kSettingsY));
    EXPECT_LT(differing(settled(app, "06_after_restart_top"), beforeTop), 600)
        << "the restarted program shows the settings page otherwise (see test-shots)";
    scroll(app, 60);
    const zevo::test::Shot end = settled(app, "07_after_restart_end");
    EXPECT_LT(differing(end, beforeEnd), 600)
        << "the restarted program shows the settings page otherwise (see test-shots)";

    // The hot keys dialog from its row, closed by Escape.
    ASSERT_TRUE(click(app, kHotkeysX, kHotkeysY));
    EXPECT_GT(differing(settled(app, "08_hotkeys"), end), 20000) << "no hot keys dialog";
    ASSERT_TRUE(app.key("Escape"));
    EXPECT_LT(differing(settled(app, "09_closed"), end), 600) << "Escape did not close it";
  }
  // Nothing of the start-up wrote over them.
  EXPECT_EQ(setting("ui_ny_snow_v1"), "0");
  EXPECT_EQ(setting("ui_theme_preset"), "obsidian_gold");
  EXPECT_EQ(setting("ui_desktop_progress_companion"), "car");
  EXPECT_EQ(setting("ui_anim_pause_policy"), "minimized");
  EXPECT_EQ(setting("ui_desktop_right_side_enabled"), "0");
  EXPECT_EQ(setting("ui_lang"), "en");
}

}  // namespace
}  // namespace zevo::ui
