// The colour picker: the wheel's hue and saturation from a press, the dark
// colour that a press lights up, the slider's floor, the knob, the typed hex
// and the dialog's result (the colour on "Применить", none on "Отмена").
#include "ui/settings/color_picker.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/ui/tests/pump.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/painters/color_capture.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/settings/tests/settings_golden.h"

namespace zevo::ui {
namespace {

// The geometry and the text rules are checked as plain functions, without a dialog. The expected
// values fit a wheel 208 across, with its centre at 104, 104 and a radius of 104.
TEST(ColorPickerRules, WheelSliderKnobAndHex) {
  // A press is given in the wheel's own coordinates together with the value before it. The last
  // three numbers are the hue in degrees, the saturation and the value after it.
  struct Press {
    double x, y, value;
    double hue, saturation, outValue;
  };
  const Press presses[] = {
      {104, 104, 0.5, 0, 0, 0.5},    // the centre
      {208, 104, 0.5, 0, 1, 0.5},    // right: red, the rim
      {104, 208, 0.1, 90, 1, 1},     // below: clockwise on screen; a dark value lights up
      {0, 104, 0.15, 180, 1, 0.15},  // left
      {0, 0, 0.7, 225, 1, 0.7},      // a corner outside the circle is the rim
      {104, 52, 0.9, 270, 0.5, 0.9},
  };
  for (const auto& p : presses) {
    // The angle from the centre gives the hue, and the distance over 104 gives the saturation,
    // capped at 1. For 104, 52 the offset is 52 straight up: hue 270, saturation 0.5. The corner
    // 0, 0 lies about 147 away and is cut to 1. A value of 0.1 jumps to 1, while 0.15 is kept.
    const kit::Hsv h = colorWheelPick(p.x, p.y, p.value);
    EXPECT_NEAR(h.h, p.hue, 1e-9) << p.x << "," << p.y;
    EXPECT_NEAR(h.s, p.saturation, 1e-9) << p.x << "," << p.y;
    EXPECT_DOUBLE_EQ(h.v, p.outValue) << p.x << "," << p.y;
  }
  // The position over the width, held between 0.08 and 1: 150 of 300 gives 0.5, and 400 of 300
  // stops at 1. The floor keeps the slider from reaching pure black, where hue and saturation
  // would no longer show.
  EXPECT_DOUBLE_EQ(brightnessAt(0, 300), 0.08) << "the slider's floor";
  EXPECT_DOUBLE_EQ(brightnessAt(150, 300), 0.5);
  EXPECT_DOUBLE_EQ(brightnessAt(400, 300), 1);
  EXPECT_DOUBLE_EQ(brightnessAt(5, 0), 1) << "a width under 1 counts as 1";
  // The knob's position is the colour's point on the wheel less 12 on both axes. The centre, 104,
  // becomes 92, and hue 90 at full saturation, 104 below the centre, gives 208 - 12 = 196.
  auto [x0, y0] = colorWheelKnob(0, 0);
  EXPECT_DOUBLE_EQ(x0, 92);
  EXPECT_DOUBLE_EQ(y0, 92);
  auto [x1, y1] = colorWheelKnob(90, 1);
  EXPECT_NEAR(x1, 92, 1e-9);
  EXPECT_NEAR(y1, 196, 1e-9);
  // The wheel darkens by 1 less the value, but by no more than 0.92, so its hues remain faintly
  // visible even for black.
  EXPECT_DOUBLE_EQ(colorWheelShade(0), 0.92);
  EXPECT_DOUBLE_EQ(colorWheelShade(0.5), 0.5);
  EXPECT_DOUBLE_EQ(colorWheelShade(1), 0);

  struct Hex {
    const char* typed;
    std::optional<std::uint32_t> color;
  };
  // Outer spaces and any leading # signs are dropped, and then exactly six hex digits must remain.
  // The short form FFF is refused, not expanded. The typed text has no alpha, so the result is
  // made opaque.
  const Hex hexes[] = {{"FF8800", 0xFFFF8800u},     {"#ff8800", 0xFFFF8800u},
                       {"  #00aaFF ", 0xFF00AAFFu}, {"##123456", 0xFF123456u},
                       {"FFF", std::nullopt},       {"FF88", std::nullopt},
                       {"GG0000", std::nullopt},    {"", std::nullopt}};
  for (const auto& h : hexes) EXPECT_EQ(parseTypedHex(h.typed), h.color) << h.typed;
  // The opposite direction drops the alpha and keeps leading zeros: 0A stays two digits, so the
  // text can be parsed again.
  EXPECT_EQ(hexDigits(0xFF0A0BFFu), "0A0BFF");
  // The field's filter looks at characters and not at length, since it has to let through text
  // that is still being typed.
  EXPECT_TRUE(hexFieldAccepts("#09afAF"));
  EXPECT_FALSE(hexFieldAccepts("12g"));
}

class ColorPickerDialogTest : public ::testing::Test {
 protected:
  // The title is translated at this call, so a test must set the language before opening the
  // dialog.
  void open(std::uint32_t initial) {
    h.show(kit::center(colorPickerDialog(i18n::translate("Свой акцентный цвет"), initial,
                                         [this](std::optional<std::uint32_t> c) {
                                           closed = true;
                                           result = c;
                                         })),
           {480, 640});
  }
  // Taps with a mouse at a window position and draws one frame, so the next step sees the changed
  // colour.
  void tapAt(kit::Offset at) {
    kit::testing::FakePointer m(h.root, 1, kit::PointerDeviceKind::mouse);
    m.tap(at);
    h.pump();
  }
  test::ScreenHarness h;
  // No colour is both the starting result and the answer of a cancel. This flag tells a dialog
  // that answered nothing from one that has not answered yet.
  bool closed = false;
  std::optional<std::uint32_t> result;
};

// The wheel comes before the slider on purpose: in the other order, the press would light the dark
// value up to 1 again and undo the slider.
TEST_F(ColorPickerDialogTest, ABlackStartLightsUpOnTheWheelAndApplyAnswersTheColour) {
  open(0xFF000000u);
  EXPECT_TRUE(test::settingsGolden(h, "color_picker_black"));
  const kit::Rect wheel = *test::boundsOfKey(h.root, kit::Key("color_wheel"));
  // The press is 102 from the centre, so the saturation is 102 / 104, about 0.98, and a trace of
  // green and blue may remain.
  tapAt({wheel.left + 206, wheel.top + 104});  // the rim on the right: red
  EXPECT_TRUE(test::settingsGolden(h, "color_picker_red"))
      << "value 1 after a press on a dark colour";
  const kit::Rect slider = *test::boundsOfKey(h.root, kit::Key("color_slider"));
  tapAt({slider.left + 1, slider.center().y});  // the far left: 0.08
  h.tapKey(kit::Key("color_apply"));
  EXPECT_TRUE(closed);
  ASSERT_TRUE(result);
  // The slider's floor gives 0.08 * 255 = 20.4, which rounds to 20, or 0x14. Green and blue come
  // to about 0.4, hence the allowance of 1.
  EXPECT_EQ((*result >> 16) & 0xFF, 0x14u) << std::hex << *result;
  EXPECT_LE((*result >> 8) & 0xFF, 1u);
  EXPECT_EQ(*result >> 24, 0xFFu) << "opaque";
}

// The language is switched before the dialog is built and restored at the end, because the test
// for the eyedropper looks for Russian labels.
TEST_F(ColorPickerDialogTest, InEnglish) {
  i18n::uiLanguage().set("en");
  open(0xFFE5484Du);
  EXPECT_TRUE(h.shows("Custom accent colour"));
  EXPECT_TRUE(h.shows("Apply"));
  EXPECT_TRUE(h.shows("Cancel"));
  EXPECT_TRUE(test::settingsGolden(h, "color_picker_red_en"));
  i18n::uiLanguage().set("ru");
}

// The press lands 84 above the centre, so the dialog's colour really moves from grey to a
// saturation of about 0.81. Cancel must discard that change and not hand it over.
TEST_F(ColorPickerDialogTest, CancelAnswersNothingAfterChanges) {
  open(0xFF808080u);
  const kit::Rect wheel = *test::boundsOfKey(h.root, kit::Key("color_wheel"));
  tapAt({wheel.left + 104, wheel.top + 20});
  h.tapKey(kit::Key("color_cancel"));
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, std::nullopt);
}

TEST_F(ColorPickerDialogTest, TheEyedropperSamplesTheWindowIntoTheDialog) {
  // In the window as the root view makes it: inside the capture boundary.
  const ThemeContext t = test::ScreenHarness::theme();
  // The view is set directly and not through show(), so the size has to be given here. The
  // navigator gives the eyedropper a place to open its page above the dialog.
  h.size = {480, 640};
  h.root.setView(colorCaptureBoundary(provideAppTheme(
      t, kit::navigator([this, bg = kit::Color::fromARGB(t.theme.colors.surface.argb)](
                            kit::BuildContext&) {
        return kit::colored(
            bg, kit::center(colorPickerDialog(i18n::translate("Свой акцентный цвет"), 0xFF808080u,
                                              [this](std::optional<std::uint32_t> c) {
                                                closed = true;
                                                result = c;
                                              })));
      }))));
  h.pump();
  h.tapKey(kit::Key("color_eyedropper"));
  // The window is read over the next frames.
  for (int i = 0; i < 20 && !h.shows("Из галереи"); ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    h.pump();
  }
  ASSERT_TRUE(h.shows("Из галереи")) << "the eyedropper page opened";
  // The page names the colour under its crosshair.
  std::optional<std::uint32_t> sampled;
  // Looks for a text of # and six digits on the screen. It must run while the page is still open,
  // since the sample is the reference for the dialog's result.
  for (const std::string& t : kit::testing::textsOf(h.root))
    if (t.size() == 7 && t[0] == '#') sampled = parseTypedHex(t);
  ASSERT_TRUE(sampled);
  // If the sample equalled the starting grey, the last check would pass even with the eyedropper's
  // choice ignored.
  EXPECT_NE(*sampled, 0xFF808080u) << "the crosshair starts over the wheel, not the grey";
  h.tapKey(kit::Key("eyedropper_choose"));
  // Closing the page and handing the colour back may take several frames, so all 20 rounds run
  // before the dialog is used again.
  for (int i = 0; i < 20; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    h.pump();
  }
  EXPECT_FALSE(h.shows("Из галереи"));
  h.tapKey(kit::Key("color_apply"));
  EXPECT_TRUE(closed);
  // The match is exact: the sampled colour has to pass through the picker to the answer without a
  // rounding change.
  EXPECT_EQ(result, sampled);
}

}  // namespace
}  // namespace zevo::ui
