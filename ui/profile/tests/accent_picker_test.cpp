// The colour picker: the sampling and control rules, photos decoded with
// the picture limits, and the sheet and the eyedropper driven headless
// through the colour choice the swatches use.
#include "ui/profile/accent_picker.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/main_loop.h"
#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/clock.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/text_field.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/painters/color_capture.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/profile/tests/headless_window.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;

// ---- rules ----

ImageColorSampler solid(int w, int h, std::function<Argb(int x, int y)> at) {
  // Fills the sampler row by row from the top, four bytes a pixel in the order red, green, blue,
  // alpha, so 0x80633100 is stored as 63 31 00 80.
  ImageColorSampler s;
  s.width = w;
  s.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Argb c = at(x, y);
      s.rgba.insert(s.rgba.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c),
                                   std::uint8_t(c >> 24)});
    }
  return s;
}

// Positions are fractions of the last column and row, not of the width and height: x = 1 on 100
// pixels is column 99, or 0x63 in the red byte. The grid's half-transparent alpha shows that the
// result is opaque whatever is stored.
TEST(AccentPickerRules, SamplingRoundsToTheNearestPixel) {
  // Each pixel encodes its column and row.
  const ImageColorSampler grid =
      solid(100, 50, [](int x, int y) { return 0x80000000u | Argb(x) << 16 | Argb(y) << 8; });
  const ImageColorSampler one = solid(1, 1, [](int, int) { return 0xFF123456u; });
  struct Case {
    const ImageColorSampler* s;
    double x, y;
    Argb expected;
  } cases[] = {
      {&grid, 1, 1, 0xFF633100u},      // column 99, row 49; alpha ignored
      {&grid, 0.5, 0.5, 0xFF321900u},  // 49.5 → 50, 24.5 → 25
      {&grid, -3, 7, 0xFF003100u},     // clamped
      {&one, 0.9, 0.1, 0xFF123456u},   // the only pixel everywhere
      {&one, 0, 0, 0xFF123456u},
  };
  for (const Case& c : cases) EXPECT_EQ(c.s->colorAt(c.x, c.y), c.expected) << c.x << "," << c.y;

  ImageColorSampler empty;
  // No pixels at all gives the fallback colour, without a read.
  EXPECT_EQ(empty.colorAt(0.5, 0.5), kSamplerFallback);
  ImageColorSampler truncated = grid;
  // The stated size stays 100 × 50 while 400 bytes remain. Row 49 would start at byte 49 * 400 =
  // 19600, past the end, and gives the fallback; row 0 is still there and is read as usual.
  truncated.rgba.resize(100 * 4);  // one row of bytes for fifty rows
  EXPECT_EQ(truncated.colorAt(0, 1), kSamplerFallback);
  EXPECT_EQ(truncated.colorAt(0, 0), 0xFF000000u);
}

TEST(AccentPickerRules, SquareBarAndHexField) {
  // The hue is x / width * 360, held below the end because 360 would be the same red as 0. Half of
  // 300 gives 180, and a position left of the bar counts as 0.
  EXPECT_EQ(hueAt(300, 300), 359.9) << "the right end is not 360";
  EXPECT_EQ(hueAt(-5, 300), 0);
  EXPECT_DOUBLE_EQ(hueAt(150, 300), 180);
  // Saturation grows to the right and value falls downwards: 50 / 100 = 0.5 and 1 - 44 / 176 =
  // 0.75. A point past the lower right corner is held at saturation 1 and value 0.
  EXPECT_EQ(svAt(50, 44, 100, 176), (std::pair<double, double>{0.5, 0.75}));
  EXPECT_EQ(svAt(200, 300, 100, 176), (std::pair<double, double>{1, 0}));
  EXPECT_EQ(svAt(5, 5, 0, 0), (std::pair<double, double>{1, 0})) << "a size under 1 counts as 1";

  // Six hex digits in either case are accepted, with or without "#", and the result is opaque. All
  // else gives no colour, which lets the sheet ignore a half-typed value.
  struct Hex {
    const char* typed;
    std::optional<Argb> colour;
  } hex[] = {{"ff8800", 0xFFFF8800u},  {"#00aAfF", 0xFF00AAFFu}, {"12345", std::nullopt},
             {"#12345", std::nullopt}, {"gg0000", std::nullopt}, {"", std::nullopt}};
  for (const Hex& h : hex) EXPECT_EQ(typedHexColor(h.typed), h.colour) << h.typed;
  // The text form leaves the alpha out.
  EXPECT_EQ(upperHex(0xFF00aaffu), "#00AAFF");
}

TEST(AccentPickerRules, AimingInsideTheFittedPicture) {
  // A 200 × 100 picture in a 400 × 400 area: 400 × 200 at top 100.
  EXPECT_EQ(fittedImageRect({400, 400}, 200, 100), kit::Rect::fromLTWH(0, 100, 400, 200));
  // Points are fractions of the picture, not of the area: (100, 150) is 100 / 400 across and (150
  // - 100) / 200 down, so 0.25 both ways. A pointer in the empty bands above or below is held at
  // the picture's edge.
  struct Case {
    kit::Offset pointer;
    kit::Offset point;
  } cases[] = {{{200, 200}, {0.5, 0.5}},
               {{0, 100}, {0, 0}},
               {{-50, 20}, {0, 0}},
               {{400, 350}, {1, 1}},
               {{100, 150}, {0.25, 0.25}}};
  for (const Case& c : cases)
    EXPECT_EQ(eyedropperPointAt({400, 400}, 200, 100, c.pointer), c.point)
        << c.pointer.x << "," << c.pointer.y;
  // A picture or an area without width has no point to aim at, which differs from a point held at
  // an edge.
  EXPECT_EQ(eyedropperPointAt({400, 400}, 0, 100, {1, 1}), std::nullopt);
  EXPECT_EQ(eyedropperPointAt({0, 400}, 200, 100, {1, 1}), std::nullopt);

  // The loupe: 48 px from the sides, above the point unless near the top.
  EXPECT_EQ(loupeCentre({400, 400}, {10, 200}), (kit::Offset{48, 136}));
  // The loupe's centre lies 64 above the point, or 64 below it near the top: 118 gives 54, but 117
  // flips to 181. Across, it stays between 48 and 400 - 48 = 352.
  EXPECT_EQ(loupeCentre({400, 400}, {395, 117}), (kit::Offset{352, 181}));
  EXPECT_EQ(loupeCentre({400, 400}, {200, 118}), (kit::Offset{200, 54}));
}

// Makes the encoded bytes of a one-colour PNG in memory, so the decoder can be tested without a
// file. The alpha of the colour is not used; the picture is opaque.
std::string png(int w, int h, Argb colour) {
  kit::CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  kit::CairoContext cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       (colour & 0xFF) / 255.0);
  cairo_paint(cr.get());
  std::string out;
  // Cairo hands over the file in pieces through a C callback, which cannot capture, so the string
  // travels as the closure pointer.
  cairo_surface_write_to_png_stream(
      s.get(),
      [](void* closure, const unsigned char* data, unsigned int n) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  return out;
}

TEST(AccentPickerRules, PhotosAreDecodedAtTheirWidthWithinTheLimits) {
  auto photo = loadImageRgba(png(120, 60, 0xFF20C040u));
  ASSERT_TRUE(photo);
  // The 120 px picture is scaled up to the photo width, and its 2:1 shape halves that for the
  // height.
  EXPECT_EQ(photo->width, kEyedropperPhotoWidth);
  EXPECT_EQ(photo->height, kEyedropperPhotoWidth / 2);
  EXPECT_EQ(photo->colorAt(0.3, 0.7), 0xFF20C040u);
  ASSERT_TRUE(photo->image);

  // A very tall strip keeps its shape but not the full width.
  auto strip = loadImageRgba(png(4, 4000, 0xFF000000u));
  ASSERT_TRUE(strip);
  EXPECT_LE(strip->height, 2048);
  // The allowance covers rounding to whole pixels: at a height of 2048 the width can be no closer
  // than 2, a ratio of 1024 instead of 1000.
  EXPECT_NEAR(double(strip->height) / strip->width, 1000, 30);

  EXPECT_FALSE(loadImageRgba("not a picture"));
  EXPECT_FALSE(loadImageRgba(""));
  // A header claiming 20000 × 1 px is refused before any pixel.
  std::string huge = png(1, 1, 0xFF000000u);
  // In a PNG the width is a big-endian number at bytes 16 to 19, after the 8-byte signature and
  // the length and type of the first chunk; 0x4E20 is 20000.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x4E, huge[19] = 0x20;
  EXPECT_FALSE(loadImageRgba(huge));
}

// ---- the views ----

void collectEditables(kit::RenderNode* n, std::vector<kit::RenderEditable*>& out) {
  // Walks the tree depth first and adds to the caller's list, so the list must be empty at the
  // start for its count to mean anything.
  if (auto* e = dynamic_cast<kit::RenderEditable*>(n)) out.push_back(e);
  for (auto& c : n->children()) collectEditables(c.get(), out);
}

constexpr kit::Size kWindow{1280, 820};

// Drives the picker through a window without a display. A test shows a swatch, taps it and reads
// the colours delivered into chosen_.
class AccentPickerTest : public ::testing::Test, public testing::HeadlessWindow {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  // The tests find buttons and titles by their Russian text, so the language must be set before a
  // view is built.
  AccentPickerTest() { i18n::uiLanguage().set("ru"); }
  // The views are replaced and a frame is run while chosen_ still exists, since their callbacks
  // point back to this fixture. The language outlives the fixture and is put back for the test
  // that changes it.
  ~AccentPickerTest() override {
    root.setView(kit::sizedBox(0, 0));
    frames(1);
    i18n::uiLanguage().set("ru");
  }

  // A window of red over blue with a swatch that opens a picker through
  // the colour choice, starting from `initial`; all of it inside the
  // capture boundary, as the root view puts it, unless told otherwise.
  void show(bool eyedropper, Argb initial, bool boundary = true) {
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    theme.presetId = "obsidian_violet";
    // A new key each time: the navigator keeps its first home otherwise.
    auto within = [boundary](kit::ViewPtr v) { return boundary ? colorCaptureBoundary(v) : v; };
    root.setView(within(kit::keyed(
        kit::Key(std::int64_t(++shown_)),
        provideAppTheme(
            theme, kit::navigator([this, eyedropper, initial](kit::BuildContext&) {
              return kit::column(
                  {kit::expanded(
                       kit::row({kit::expanded(kit::colored(kit::Color::fromARGB(0xFFFF0000))),
                                 kit::expanded(kit::colored(kit::Color::fromARGB(0xFF0000FF)))})),
                   kit::sizedBox(
                       std::nullopt, 120,
                       kit::colored(kit::Color::fromARGB(0xFF101010),
                                    kit::center(kit::builder([this, eyedropper,
                                                              initial](kit::BuildContext& ctx) {
                                      kit::Gestures g;
                                      g.onTap = [this, &ctx, eyedropper, initial] {
                                        // A delivered colour is added to the list and never
                                        // replaces an earlier one, so the tests can also tell that
                                        // nothing was delivered or that something came twice.
                                        ColorChoice c = accentColorChoice(
                                            ctx, initial, [this](Argb a) { chosen_.push_back(a); });
                                        // The picker is a spawned task that ends later than the
                                        // tap, so the tests wait for a title or a colour to appear
                                        // instead of checking at once.
                                        kit::spawn(eyedropper
                                                       ? chooseColorByEyedropper(std::move(c))
                                                       : chooseCustomColor(std::move(c)));
                                      };
                                      return kit::gestureDetector(
                                          std::move(g), kit::text("открыть", {.size = 20}));
                                    }))))});
            })))));
    frames(2);
  }
  // Starts from a new window each time. The title tells which picker opened, and further frames
  // run before a test reads positions or presses anything.
  void open(bool eyedropper, Argb initial, const std::string& title) {
    show(eyedropper, initial);
    tapText("открыть");
    ASSERT_TRUE(waitFor([&] { return shows(title); })) << title;
    frames(10);
  }
  void retypeHex(const std::string& text) {
    std::vector<kit::RenderEditable*> fields;
    collectEditables(root.renderRoot(), fields);
    // The hex field must be the one text field in the whole tree, as it is picked by its place in
    // the list.
    ASSERT_EQ(fields.size(), 1u);
    const kit::Rect r = fields[0]->rectIn(nullptr);
    // The press near the right end puts the caret behind the text, so that the backspaces remove
    // what stands before it.
    press({r.right - 2, r.top + r.height() / 2});
    auto* input = root.focusManager().textInput();
    ASSERT_NE(input, nullptr);
    // Eight presses are enough for "#" and six digits, with one to spare on an empty field.
    for (int i = 0; i < 8; ++i) {
      kit::KeyEvent e;
      e.key = kit::keys::kBackSpace;
      root.dispatchKey(e);
      e.phase = kit::KeyPhase::up;
      root.dispatchKey(e);
    }
    // The new text enters as one commit from the input method, not as single keys.
    input->commitText(text);
    frames(2);
  }
  // The expected pictures are read from the source tree, not from the build directory.
  fs::path golden(const std::string& name) {
    return fs::path(ZEVO_SOURCE_DIR) / "ui/profile/tests/golden" / (name + ".png");
  }

  // Colours delivered by the pickers, oldest first; opening another window within a test does not
  // clear them.
  std::vector<Argb> chosen_;
  int shown_ = 0;
};

// Cancel and choose run in one window, so the single colour at the end also shows that neither the
// cancelled sheet nor the five digits delivered anything.
TEST_F(AccentPickerTest, TheSheetTakesATypedColourAndCancelChangesNothing) {
  open(false, 0xFF336699u, "Свой цвет");
  tapText("Отмена");
  ASSERT_TRUE(waitFor([&] { return !shows("Свой цвет"); }));
  EXPECT_TRUE(chosen_.empty());

  tapText("открыть");
  ASSERT_TRUE(waitFor([&] { return shows("Свой цвет"); }));
  frames(10);
  retypeHex("12345");  // five digits: nothing changes
  retypeHex("ff8800");
  tapText("Выбрать");
  ASSERT_TRUE(waitFor([&] { return !shows("Свой цвет"); }));
  EXPECT_EQ(chosen_, (std::vector<Argb>{0xFFFF8800u}));
}

TEST_F(AccentPickerTest, TheBarAndTheSquareKeepWhatTheyDoNotSet) {
  open(false, 0xFF336699u, "Свой цвет");
  // A colour with one channel at 0 and one at 255 has full saturation and value, so the hue alone
  // decides the result of the next press.
  retypeHex("00aaff");
  // The hue bar's right end: hue 359.9 at the typed colour's saturation and
  // value (both 1).
  const kit::Rect bar = boundsOf(kit::Key("accent_hue"));
  ASSERT_GT(bar.width(), 100);
  press({bar.right - 1, bar.top + bar.height() / 2});
  tapText("Выбрать");
  ASSERT_TRUE(waitFor([&] { return !chosen_.empty(); }));
  // Red, the last hue before the bar wraps to red again.
  EXPECT_EQ(chosen_.back() & 0xFFFFFF00u, 0xFFFF0000u);
  // Just below 360 a little blue is left: at hue 359 it is 255 / 60, about 4. Exact red would mean
  // that the bar had wrapped.
  EXPECT_LT(chosen_.back() & 0xFFu, 8u);
  ASSERT_TRUE(waitFor([&] { return !shows("Свой цвет"); }));

  // The square's middle: half saturation and half value at the hue shown.
  tapText("открыть");
  ASSERT_TRUE(waitFor([&] { return shows("Свой цвет"); }));
  frames(10);
  // This sheet was opened again with the swatch's initial colour, not with the red just chosen, so
  // the hue to be kept is the initial one.
  const kit::Rect square = boundsOf(kit::Key("accent_square"));
  ASSERT_GT(square.height(), 100);
  press({square.left + square.width() / 2, square.top + square.height() / 2});
  tapText("Выбрать");
  ASSERT_TRUE(waitFor([&] { return chosen_.size() == 2; }));
  const kit::Hsv hsv = kit::toHsv(kit::ArgbColor(chosen_.back()));
  // For 33 66 99 blue is the largest channel and the spread is 102, so the hue is 60 * (4 + (51 -
  // 102) / 102) = 210. Its saturation of 2/3 and value of 0.6 are far enough from 0.5 to show that
  // the press set both.
  EXPECT_NEAR(hsv.h, 210, 1.5) << "the initial hue";
  EXPECT_NEAR(hsv.s, 0.5, 0.02);
  EXPECT_NEAR(hsv.v, 0.5, 0.02);
}

TEST_F(AccentPickerTest, TheEyedropperSamplesTheWindowAsItWasDrawn) {
  open(true, 0xFF336699u, "Из галереи");
  EXPECT_TRUE(shows("Наведи прицел на нужный оттенок на экране или выбери фото из галереи"));
  // The window's picture is fitted in the area: its left half is red.
  const kit::Rect area = boundsOf(kit::Key("eyedropper_area"));
  ASSERT_GT(area.width(), 100);
  // The point lies left of the picture's middle, where the window is red, and high enough to miss
  // the dark strip with the swatch at the bottom.
  press({area.left + area.width() / 2 - 120, area.top + area.height() * 0.3});
  tapText("Выбрать");
  ASSERT_TRUE(waitFor([&] { return !shows("Из галереи"); }));
  EXPECT_EQ(chosen_, (std::vector<Argb>{0xFFFF0000u}));

  tapText("открыть");
  ASSERT_TRUE(waitFor([&] { return shows("Из галереи"); }));
  frames(10);
  // The rectangle from the first opening is used again, so this relies on the picker opening in
  // the same place.
  press({area.left + area.width() / 2 + 120, area.top + area.height() * 0.3});
  // The shown value proves that blue was sampled before closing; without it the unchanged count
  // below could mean that the press had missed.
  EXPECT_TRUE(shows("#0000FF"));
  const kit::Rect close = boundsOf(kit::Key("eyedropper_close"));
  press({close.left + close.width() / 2, close.top + close.height() / 2});
  ASSERT_TRUE(waitFor([&] { return !shows("Из галереи"); }));
  EXPECT_EQ(chosen_.size(), 1u) << "closing chose nothing";
}

// The picture comes from the root's capture layer, which exists only for
// the two frames of a capture: before and after it the boundary is no
// layer and holds no surface. Without a boundary there is nothing to
// sample, and the custom colour sheet opens instead.
TEST_F(AccentPickerTest, TheWindowIsReadFromTheCaptureLayerOnlyWhileItIsTaken) {
  // Uses show and not open, because the state before the tap is checked too.
  show(true, 0xFF336699u);
  frames(4);
  EXPECT_EQ(colorCaptureLayer(), nullptr) << "no layer while nobody picks";
  std::vector<bool> seen;
  // Notes each change from before the tap. One true and one false then mean a single capture that
  // had already ended when the picker appeared; a look at the value afterwards could not tell
  // that.
  kit::Subscription sub =
      colorCaptureActive().listen([&] { seen.push_back(colorCaptureActive().value()); });
  tapText("открыть");
  ASSERT_TRUE(waitFor([&] { return shows("Из галереи"); }));
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  frames(10);
  EXPECT_EQ(colorCaptureLayer(), nullptr) << "the layer went with the capture";
  const kit::Rect close = boundsOf(kit::Key("eyedropper_close"));
  press(centre(close));
  ASSERT_TRUE(waitFor([&] { return !shows("Из галереи"); }));

  // The same tap on the eyedropper swatch, with the boundary as the one difference, so the other
  // sheet can come from nothing else.
  show(true, 0xFF336699u, /*boundary=*/false);
  tapText("открыть");
  ASSERT_TRUE(waitFor([&] { return shows("Свой цвет"); })) << "the sheet stands in";
  EXPECT_FALSE(shows("Из галереи"));
  EXPECT_FALSE(colorCaptureActive().value());
}

TEST_F(AccentPickerTest, DrawnInBothLanguages) {
  zevo::test::TempDir tmp;
  zevo::test::PngCompareOptions o;
  o.channel_tolerance = 24;
  // 1280 * 820 * 0.004 is 4198 pixels that may differ by more than the channel tolerance.
  o.max_differing_pixels = std::size_t(kWindow.width * kWindow.height * 0.004);
  for (const char* language : {"ru", "en"}) {
    // The language is switched before the window is built, so all its texts are made in the
    // language under test.
    i18n::uiLanguage().set(language);
    const std::string lang = language;
    open(false, 0xFF8B6CFFu, lang == "ru" ? "Свой цвет" : "Custom colour");
    EXPECT_TRUE(
        zevo::test::matches_golden(frames(1).get(), golden("accent_sheet_" + lang), tmp.path(), o))
        << language;
    // The sheet is closed before the eyedropper opens, so that it cannot appear in the next
    // picture.
    tapText(lang == "ru" ? "Отмена" : "Cancel");
    ASSERT_TRUE(waitFor([&] { return !shows(lang == "ru" ? "Свой цвет" : "Custom colour"); }));
    open(true, 0xFF8B6CFFu, lang == "ru" ? "Из галереи" : "From gallery");
    EXPECT_TRUE(
        zevo::test::matches_golden(frames(1).get(), golden("eyedropper_" + lang), tmp.path(), o))
        << language;
    tapText(lang == "ru" ? "Выбрать" : "Choose");
    ASSERT_TRUE(waitFor([&] { return !shows(lang == "ru" ? "Из галереи" : "From gallery"); }));
  }
}

}  // namespace
}  // namespace zevo::ui
