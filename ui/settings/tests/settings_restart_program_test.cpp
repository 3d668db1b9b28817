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
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/dbus_session.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_shot.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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
// Where the pointer rests for pictures: on no control.
constexpr int kRestX = 1262, kRestY = 400;

fs::path shotsDir() {
  const fs::path dir = fs::path(ZEVO_BIN_DIR).parent_path() / "test-shots" / "settings_restart";
  fs::create_directories(dir);
  return dir;
}

// Pixels whose channels differ by more than 24.
int differing(const zevo::test::Shot& a, const zevo::test::Shot& b) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height;
  int n = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int d = int(a.rgb[i] >> shift & 0xFF) - int(b.rgb[i] >> shift & 0xFF);
      if (d > 24 || d < -24) {
        ++n;
        break;
      }
    }
  }
  return n;
}

class SettingsRestartProgramTest : public ::testing::Test {
 protected:
  bool tools() {
    return zevo::test::run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, "")
        .has_value();
  }
  bool click(zevo::test::ProgramRun& app, int x, int y) {
    const bool ok = app.clickAt(x, y);
    std::this_thread::sleep_for(700ms);
    return ok;
  }
  // The wheel over the page: `steps` down, or up when negative.
  void scroll(zevo::test::ProgramRun& app, int steps) {
    zevo::test::run_tool(
        {"xdotool", "mousemove", "--window", std::to_string(app.window()), "600", "420"},
        x_.display());
    for (int i = 0; i < std::abs(steps); ++i) {
      zevo::test::run_tool({"xdotool", "click", steps > 0 ? "5" : "4"}, x_.display());
      std::this_thread::sleep_for(60ms);
    }
    std::this_thread::sleep_for(800ms);
  }
  // The window with the pointer off every control, once the page settled.
  zevo::test::Shot picture(zevo::test::ProgramRun& app, const std::string& name) {
    zevo::test::run_tool({"xdotool", "mousemove", "--window", std::to_string(app.window()),
                          std::to_string(kRestX), std::to_string(kRestY)},
                         x_.display());
    std::this_thread::sleep_for(1500ms);
    zevo::test::Shot shot = screen_.grab(app.window());
    shot.writePng(shotsDir() / (name + ".png"));
    return shot;
  }
  // The stored value reaches `want` (the program writes after acting).
  bool stored(const std::string& key, const std::string& want) {
    return zevo::test::pump_until(
        [&] { return zevo::test::program_setting(home_.path(), key) == want; }, 10000);
  }
  std::string setting(const std::string& key) {
    return zevo::test::program_setting(home_.path(), key).value_or("(none)");
  }

  zevo::test::PrivateX x_;
  zevo::test::DbusSession bus_;
  zevo::test::TempDir home_;
  zevo::test::Screen screen_{x_.display()};
};

TEST_F(SettingsRestartProgramTest, TheInterfaceTabsSettingsActAtOnceAndAreBackAfterARestart) {
  if (!tools()) GTEST_SKIP() << "needs Xvfb and xdotool";
  ASSERT_FALSE(x_.display().empty()) << "no private X server";
  ASSERT_TRUE(screen_.ok());

  zevo::test::Shot fresh, beforeTop, beforeEnd;
  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
    ASSERT_TRUE(click(app, kSettingsX, kSettingsY));
    fresh = picture(app, "01_fresh");

    ASSERT_TRUE(click(app, kSnowX, kSnowY));
    EXPECT_TRUE(stored("ui_ny_snow_v1", "0")) << setting("ui_ny_snow_v1");
    // Each tab from the bar shows its own contents; the first comes back as it was.
    const zevo::test::Shot interfaceTab = picture(app, "01_tab_0");
    zevo::test::Shot previous = interfaceTab;
    for (int t = 1; t < 5; ++t) {
      ASSERT_TRUE(click(app, kTabX[t], kTabsY));
      const zevo::test::Shot shot = picture(app, "01_tab_" + std::to_string(t));
      EXPECT_GT(differing(shot, previous), 20000) << "tab " << t << " showed nothing new";
      previous = shot;
    }
    ASSERT_TRUE(click(app, kTabX[0], kTabsY));
    EXPECT_LT(differing(picture(app, "01_tab_0_again"), interfaceTab), 600)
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
    const zevo::test::Shot russianEnd = picture(app, "02_russian_end");

    ASSERT_TRUE(click(app, kEnglishX, kEnglishY));
    EXPECT_TRUE(stored("ui_lang", "en")) << setting("ui_lang");
    // The shell is rebuilt in English and stays on the settings page.
    const zevo::test::Shot english = picture(app, "03_english_end");
    EXPECT_GT(differing(english, russianEnd), 2000) << "the texts did not change";
    EXPECT_LT(differing(english, russianEnd), 40000) << "not the settings page any more";
    scroll(app, -60);
    beforeTop = picture(app, "04_before_quit_top");
    scroll(app, 60);
    beforeEnd = picture(app, "05_before_quit_end");
  }
  EXPECT_GT(differing(beforeTop, fresh), 40000) << "the settings changed nothing on screen";

  {
    zevo::test::ProgramRun app(x_.display(), home_.path());
    ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name after the restart";
    ASSERT_TRUE(click(app, kSettingsX, kSettingsY));
    EXPECT_LT(differing(picture(app, "06_after_restart_top"), beforeTop), 600)
        << "the restarted program shows the settings page otherwise (see test-shots)";
    scroll(app, 60);
    const zevo::test::Shot end = picture(app, "07_after_restart_end");
    EXPECT_LT(differing(end, beforeEnd), 600)
        << "the restarted program shows the settings page otherwise (see test-shots)";

    // The hot keys dialog from its row, closed by Escape.
    ASSERT_TRUE(click(app, kHotkeysX, kHotkeysY));
    EXPECT_GT(differing(picture(app, "08_hotkeys"), end), 20000) << "no hot keys dialog";
    ASSERT_TRUE(app.key("Escape"));
    EXPECT_LT(differing(picture(app, "09_closed"), end), 600) << "Escape did not close it";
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
