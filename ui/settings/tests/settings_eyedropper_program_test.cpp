// The real zevo_music on a private X server: the interface tab's
// "Пипетка" next to the accent colours captures the window and opens the
// eyedropper over that picture (not the colour dialog); "Выбрать" takes the
// colour under the crosshair, which is a colour of the window, and makes it
// the accent.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "ui/settings/tests/settings_program_fixture.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;
using test::differing;

// The 1280 × 820 window: the sidebar's "Настройки", the snow switch, and,
// ten wheel steps down the interface tab, the accent row's eyedropper.
constexpr int kSettingsX = 100, kSettingsY = 281;
constexpr int kSnowX = 850, kSnowY = 285;
constexpr int kEyedropperX = 755, kEyedropperY = 411;
// The eyedropper page's "Выбрать" at its bottom right.
constexpr int kChooseX = 1200, kChooseY = 780;

class SettingsEyedropperProgramTest : public test::SettingsProgramTest {
 protected:
  SettingsEyedropperProgramTest() : SettingsProgramTest("settings_eyedropper") {}
  void scroll(zevo::test::ProgramRun& app, int steps) {
    zevo::test::run_tool(
        {"xdotool", "mousemove", "--window", std::to_string(app.window()), "600", "420"},
        x_.display());
    for (int i = 0; i < steps; ++i) {
      zevo::test::run_tool({"xdotool", "click", "5"}, x_.display());
      std::this_thread::sleep_for(60ms);
    }
    settled(app);
  }
};

// Whether `rgb` is within `tolerance` of a pixel of `shot` near (x, y).
bool shownNear(const zevo::test::Shot& shot, int x, int y, std::uint32_t rgb, int tolerance) {
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const std::uint32_t p = shot.at(x + dx, y + dy);
      bool near = true;
      for (int shift : {0, 8, 16})
        near = near && std::abs(int(p >> shift & 0xFF) - int(rgb >> shift & 0xFF)) <= tolerance;
      if (near) return true;
    }
  return false;
}

TEST_F(SettingsEyedropperProgramTest, TheEyedropperPicksTheAccentFromTheWindow) {
  zevo::test::ProgramRun app(x_.display(), home_.path());
  ASSERT_TRUE(app.up()) << "no window or no MPRIS2 name";
  ASSERT_TRUE(click(app, kSettingsX, kSettingsY));
  ASSERT_TRUE(click(app, kSnowX, kSnowY));  // a still window to compare with
  ASSERT_TRUE(stored("ui_ny_snow_v1", "0")) << setting("ui_ny_snow_v1");
  scroll(app, 10);
  const zevo::test::Shot window = settled(app, "01_accent_row");
  ASSERT_TRUE(click(app, kEyedropperX, kEyedropperY));
  const zevo::test::Shot page = settled(app, "02_eyedropper");
  ASSERT_GT(differing(page, window), 100000) << "nothing opened over the page";
  ASSERT_TRUE(click(app, kChooseX, kChooseY));
  settled(app, "03_chosen");
  // The crosshair starts at (0.5, 0.38) of the window's picture.
  ASSERT_TRUE(
      zevo::test::pump_until([&] { return setting("ui_accent").rfind('#', 0) == 0; }, 10000))
      << "no colour was chosen: " << setting("ui_accent");
  const std::uint32_t chosen = std::stoul(setting("ui_accent").substr(1), nullptr, 16);
  EXPECT_NE(chosen, 0x8B6CFFu) << "the colour nobody can sample";
  EXPECT_TRUE(shownNear(window, window.width / 2, int(window.height * 0.38), chosen, 12))
      << std::hex << chosen << " is not the window's colour there";
}

}  // namespace
}  // namespace zevo::ui
