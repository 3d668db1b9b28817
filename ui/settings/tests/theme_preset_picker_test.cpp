// The theme preset picker laid out for the width it is given (three columns
// from 620 px, else two), the selected tile, and a tap that hands the
// preset on; goldens at 620, 619 and 200 px in Russian and English.
#include "ui/settings/theme_preset_picker.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/settings/tests/settings_golden.h"

namespace zevo::ui {
namespace {

class PresetPickerViewTest : public ::testing::Test {
 protected:
  // Lays the picker out at exactly this width: the window is 20 wider for the 10 px padding on
  // both sides, and the alignment lets the box keep its own width.
  void show(double width, const std::string& selected, double height = 460) {
    // Clears the old tree first, so a second show() in one test starts from a newly made picker.
    h.root.setView(kit::sizedBox(0.0, 0.0));
    h.pump();
    h.show(kit::padding(
               10, kit::align(kit::Alignment::topLeft(),
                              kit::sizedBox(width, std::nullopt,
                                            themePresetPicker(selected,
                                                              [this](const ThemePreset& p) {
                                                                // The preset arrives by reference, so its id is
                                                                // copied into a string the test can keep.
                                                                picked.push_back(std::string(p.id));
                                                              })))),
           {width + 20, height});
    // Several rounds, since handling sources may call for a frame and a frame may queue more
    // sources.
    for (int i = 0; i < 3; ++i) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      h.pump();
    }
  }
  std::vector<std::string> picked;
  test::ScreenHarness h;
};

TEST_F(PresetPickerViewTest, TilesFlowInColumnsAndATapPicksItsPreset) {
  show(620, "obsidian_gold");
  auto first = test::boundsOfKey(h.root, kit::Key("theme_preset_obsidian_violet"));
  auto third = test::boundsOfKey(h.root, kit::Key("theme_preset_amoled_mono"));
  auto fourth = test::boundsOfKey(h.root, kit::Key("theme_preset_studio_graphite"));
  ASSERT_TRUE(first && third && fourth);
  // Three tiles and two gaps of 10 fill the width: (620 - 20) / 3 = 200.
  EXPECT_NEAR(first->width(), 200, 0.5);
  EXPECT_NEAR(third->top, first->top, 0.5) << "three in the first run";
  EXPECT_GT(fourth->top, first->bottom) << "the fourth starts the second run";
  EXPECT_TRUE(h.shows("Золото"));
  EXPECT_TRUE(test::settingsGolden(h, "preset_picker_620"));
  h.tapKey(kit::Key("theme_preset_crimson_vinyl"));
  EXPECT_EQ(picked, (std::vector<std::string>{"crimson_vinyl"}));

  show(619, "custom");
  // The bounds are read again because the earlier values belong to the layout at 620.
  third = test::boundsOfKey(h.root, kit::Key("theme_preset_amoled_mono"));
  first = test::boundsOfKey(h.root, kit::Key("theme_preset_obsidian_violet"));
  ASSERT_TRUE(first && third);
  EXPECT_GT(third->top, first->bottom) << "two columns below 620 px";
  EXPECT_TRUE(test::settingsGolden(h, "preset_picker_619"));

  show(200, "amoled_mono", 860);
  EXPECT_TRUE(test::settingsGolden(h, "preset_picker_200"));
}

TEST_F(PresetPickerViewTest, TheNamesInEnglishAtEachWidth) {
  i18n::uiLanguage().set("en");
  // The first entry names std::pair so that the list's element type can be deduced; the bare
  // braces after it have no type of their own.
  for (const auto& [width, height] : {std::pair{620.0, 460.0}, {619.0, 460.0}, {200.0, 860.0}}) {
    show(width, "obsidian_gold", height);
    EXPECT_TRUE(h.shows("Gold")) << width;
    // The Russian name has to be gone, not merely joined by the English one.
    EXPECT_FALSE(h.shows("Золото")) << width;
    EXPECT_TRUE(test::settingsGolden(h, "preset_picker_" + std::to_string(int(width)) + "_en"));
  }
  // The fixture does not reset the language, so the test does it for those that follow.
  i18n::uiLanguage().set("ru");
}

}  // namespace
}  // namespace zevo::ui
