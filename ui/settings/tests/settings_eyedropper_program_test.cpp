// The real zevo_music on a private X server: the interface tab's
// "Пипетка" next to the accent colours captures the window and opens the
// eyedropper over that picture (not the colour dialog); "Выбрать" takes the
// colour under the crosshair, which is a colour of the window, and makes it
// the accent. The colour dialog's own "Пипетка" does the same for the
// dialog: back in it, its swatch shows the picked colour, and "Применить"
// makes that the accent.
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
// ten wheel steps down the interface tab, the accent row's eyedropper and
// the custom colour swatch beside it.
constexpr int kSettingsX = 100, kSettingsY = 281;
constexpr int kSnowX = 850, kSnowY = 285;
constexpr int kEyedropperX = 755, kEyedropperY = 411;
constexpr int kCustomX = 791, kCustomY = 411;
// In the colour dialog (centred, 400 wide): its eyedropper at the end of
// the HEX row, its swatch at the start, and "Применить".
constexpr int kDialogEyedropperX = 796, kDialogEyedropperY = 536;
constexpr int kDialogSwatchX = 484, kDialogSwatchY = 536;
constexpr int kApplyX = 770, kApplyY = 596;
// The eyedropper page's "Выбрать" at its bottom right.
constexpr int kChooseX = 1200, kChooseY = 780;

class SettingsEyedropperProgramTest : public test::SettingsProgramTest {
 protected:
  SettingsEyedropperProgramTest() : SettingsProgramTest("settings_eyedropper") {}
  // The interface tab with the snow off (a still window to compare with),
  // scrolled to the accent row.
  ::testing::AssertionResult toTheAccentRow(zevo::test::ProgramRun& app) {
    if (!app.up()) return ::testing::AssertionFailure() << "no window or no MPRIS2 name";
    if (!click(app, kSettingsX, kSettingsY) || !click(app, kSnowX, kSnowY))
      return ::testing::AssertionFailure() << "no click";
    if (!stored("ui_ny_snow_v1", "0"))
      return ::testing::AssertionFailure() << "the snow stays: " << setting("ui_ny_snow_v1");
    scroll(app, 10);
    return ::testing::AssertionSuccess();
  }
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
  ASSERT_TRUE(toTheAccentRow(app));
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

TEST_F(SettingsEyedropperProgramTest, TheColourDialogTakesItsEyedroppersColour) {
  zevo::test::ProgramRun app(x_.display(), home_.path());
  ASSERT_TRUE(toTheAccentRow(app));
  const zevo::test::Shot row = settled(app, "11_accent_row");
  ASSERT_TRUE(click(app, kCustomX, kCustomY));
  const zevo::test::Shot dialog = settled(app, "12_colour_dialog");
  ASSERT_GT(differing(dialog, row), 20000) << "the colour dialog did not open";
  const std::uint32_t before = dialog.at(kDialogSwatchX, kDialogSwatchY);
  ASSERT_TRUE(click(app, kDialogEyedropperX, kDialogEyedropperY));
  const zevo::test::Shot page = settled(app, "13_eyedropper");
  ASSERT_GT(differing(page, dialog), 100000) << "the eyedropper did not open over the dialog";
  ASSERT_TRUE(click(app, kChooseX, kChooseY));
  const zevo::test::Shot back = settled(app, "14_dialog_after_pick");
  // The crosshair starts at (0.5, 0.38) of the window's picture: the
  // dialog's own colours there.
  const std::uint32_t swatch = back.at(kDialogSwatchX, kDialogSwatchY);
  EXPECT_NE(swatch, before) << "the dialog still shows its old colour";
  EXPECT_TRUE(shownNear(dialog, dialog.width / 2, int(dialog.height * 0.38), swatch, 12))
      << std::hex << swatch << " is not the window's colour under the crosshair";
  ASSERT_TRUE(click(app, kApplyX, kApplyY));
  settled(app, "15_applied");
  ASSERT_TRUE(
      zevo::test::pump_until([&] { return setting("ui_accent").rfind('#', 0) == 0; }, 10000))
      << "no colour was applied: " << setting("ui_accent");
  const std::uint32_t chosen = std::stoul(setting("ui_accent").substr(1), nullptr, 16);
  EXPECT_TRUE(shownNear(back, kDialogSwatchX, kDialogSwatchY, chosen, 12))
      << std::hex << chosen << " is not the colour the dialog showed";
}

}  // namespace
}  // namespace zevo::ui
