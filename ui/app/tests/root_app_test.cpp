// The root view drawn headless: theme surface, title, sidebar labels and
// rebuilds on preference changes.
#include "ui/app/root_app.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/foundation/pointer_event.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "ui/app/main_shell.h"
#include "ui/base/app_fonts.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/shell/frame/window_frame.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb rgbOf(std::uint32_t argb) {
  return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF)};
}

Rgb pixel(cairo_surface_t* img, int x, int y) {
  cairo_surface_flush(img);
  const unsigned char* data = cairo_image_surface_get_data(img);
  const int stride = cairo_image_surface_get_stride(img);
  std::uint32_t v;
  std::memcpy(&v, data + y * stride + x * 4, 4);
  return rgbOf(v);  // opaque, so premultiplication does not matter
}

// Pixels in the box that are much brighter than the dark surface: drawn text
// or glyphs (thin antialiased strokes pass a lower `level`).
int brightPixels(cairo_surface_t* img, int x0, int y0, int x1, int y1, int level = 128) {
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgb p = pixel(img, x, y);
      if (p.r + p.g + p.b > 3 * level) ++n;
    }
  }
  return n;
}

class RootAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  void SetUp() override { i18n::uiLanguage().set("ru"); }
  void TearDown() override { i18n::uiLanguage().set("ru"); }

  kit::CairoSurface frame(kit::UiRoot& root, kit::Size size) {
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), size);
    return img;
  }

  UiPreferences prefs;
  MemorySettings settings;
  test::TempDir out;
};

TEST_F(RootAppTest, DefaultPresetDrawsItsSurfaceAndTheTitle) {
  kit::UiRoot root;
  root.setView(std::make_shared<RootApp>(prefs, settings));
  auto img = frame(root, {1280, 820});
  ASSERT_TRUE(kit::writePng(img.get(), (out / "shell-1280.png").string()));

  // "obsidian_violet": surface #07070B around the panels and in the corners;
  // the centre column is a container-low panel.
  EXPECT_EQ(pixel(img.get(), 248, 600), (Rgb{0x07, 0x07, 0x0B}));
  EXPECT_EQ(pixel(img.get(), 1279, 819), (Rgb{0x07, 0x07, 0x0B}));
  EXPECT_EQ(pixel(img.get(), 1000, 600), (Rgb{0x0E, 0x0E, 0x15}));
  // The title strip is a bare gesture area; "Zevo Music" is in the
  // sidebar's header, in light text.
  EXPECT_EQ(brightPixels(img.get(), 0, 0, 1280 - 138, 32), 0);
  EXPECT_GT(brightPixels(img.get(), 60, 45, 160, 80), 30);
  // The page title of the home tab and the sidebar's labels.
  EXPECT_GT(brightPixels(img.get(), 252, 90, 600, 160), 30);
  EXPECT_GT(brightPixels(img.get(), 16, 90, 236, 400), 30);
  // Left of the sidebar panel is the bare surface, inside it the panel.
  EXPECT_EQ(pixel(img.get(), 3, 500), (Rgb{0x07, 0x07, 0x0B}));
  EXPECT_EQ(pixel(img.get(), 240, 400), (Rgb{0x0E, 0x0E, 0x15}));
}

TEST_F(RootAppTest, PresetAndAccentChangesRebuildTheTheme) {
  prefs.animationQuality.set(kit::AnimationQuality::off);  // no fade: the new theme at once
  kit::UiRoot root;
  root.setView(std::make_shared<RootApp>(prefs, settings));
  (void)frame(root, {1280, 820});

  prefs.themePresetId.set("crimson_vinyl");
  EXPECT_TRUE(root.needsFrame());
  auto img = frame(root, {1280, 820});
  EXPECT_EQ(pixel(img.get(), 248, 600), (Rgb{0x09, 0x06, 0x08}));

  // Without a preset the accent decides; the surface is no preset's.
  prefs.themePresetId.set("custom");
  prefs.accentName.set("#3FA34D");
  img = frame(root, {1280, 820});
  const Rgb surface = pixel(img.get(), 248, 600);
  EXPECT_NE(surface, (Rgb{0x09, 0x06, 0x08}));
  EXPECT_NE(surface, (Rgb{0x07, 0x07, 0x0B}));
}

TEST_F(RootAppTest, EveryPresetPaintsItsOwnSurfaceAndSidebarPanel) {
  struct Case {
    const char* id;
    std::uint32_t surface, containerLow, primary;
  };
  const Case cases[] = {
      {"obsidian_violet", 0xFF07070B, 0xFF0E0E15, 0xFF9B7BFF},
      {"obsidian_gold", 0xFF070708, 0xFF0F0F11, 0xFFF5C438},
      {"amoled_mono", 0xFF000000, 0xFF0A0A0C, 0xFFF2F2F5},
      {"studio_graphite", 0xFF111211, 0xFF171917, 0xFFDDD2B4},
      {"midnight_cyber", 0xFF060913, 0xFF0C1222, 0xFF56B4FF},
      {"crimson_vinyl", 0xFF090608, 0xFF120D10, 0xFFFF5263},
  };
  prefs.animationQuality.set(kit::AnimationQuality::off);  // no fade: the new theme at once
  kit::UiRoot root;
  root.setView(std::make_shared<RootApp>(prefs, settings));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    prefs.themePresetId.set(c.id);
    auto img = frame(root, {1280, 820});
    ASSERT_TRUE(kit::writePng(img.get(), (out / (std::string("shell-") + c.id + ".png")).string()));
    EXPECT_EQ(pixel(img.get(), 248, 600), rgbOf(c.surface));
    EXPECT_EQ(pixel(img.get(), 240, 400), rgbOf(c.containerLow));
    EXPECT_EQ(pixel(img.get(), 1000, 600), rgbOf(c.containerLow));
    // The selected home row sits on the preset's primary colour.
    EXPECT_EQ(pixel(img.get(), 20, 113), rgbOf(c.primary));
    EXPECT_GT(brightPixels(img.get(), 60, 45, 160, 80, 96), 30);
  }
}

TEST_F(RootAppTest, LanguageChangeRedrawsTheLabels) {
  kit::UiRoot root;
  root.setView(std::make_shared<RootApp>(prefs, settings));
  auto ru = frame(root, {1280, 820});
  i18n::uiLanguage().set("en");
  EXPECT_TRUE(root.needsFrame());
  auto en = frame(root, {1280, 820});
  ASSERT_TRUE(kit::writePng(en.get(), (out / "shell-1280-en.png").string()));
  int differing = 0;
  for (int y = 90; y < 160; ++y) {
    for (int x = 252; x < 600; ++x) differing += !(pixel(ru.get(), x, y) == pixel(en.get(), x, y));
  }
  EXPECT_GT(differing, 30);  // "Главная" became "Home"
  // The app name in the sidebar's header is not translated.
  EXPECT_EQ(brightPixels(ru.get(), 60, 45, 160, 80), brightPixels(en.get(), 60, 45, 160, 80));
}

TEST_F(RootAppTest, TappingASidebarRowOpensItsSection) {
  prefs.animationQuality.set(kit::AnimationQuality::off);  // the highlight moves at once
  kit::UiRoot root;
  root.setView(std::make_shared<RootApp>(prefs, settings));
  auto before = frame(root, {1280, 820});
  // The second row, "Поиск", sits 42 px below the selected first one.
  const kit::Offset at{100, 155};
  kit::PointerEvent e;
  e.position = at;
  e.buttons = kit::kButtonPrimary;
  e.phase = kit::PointerPhase::down;
  root.dispatch(e);
  e.phase = kit::PointerPhase::up;
  e.buttons = 0;
  e.timeMs = 50;
  root.dispatch(e);
  ASSERT_TRUE(root.needsFrame());
  (void)frame(root, {1280, 820});
  // The highlight measures the new row in the next frame's callbacks.
  root.beginFrame(kit::FrameTime(1'000'000));
  auto after = frame(root, {1280, 820});
  // The highlight moved from the first row to the second.
  EXPECT_EQ(pixel(before.get(), 20, 113), rgbOf(0xFF9B7BFF));
  EXPECT_EQ(pixel(after.get(), 20, 113), (Rgb{0x0E, 0x0E, 0x15}));
  EXPECT_EQ(pixel(after.get(), 20, 155), rgbOf(0xFF9B7BFF));
}

TEST_F(RootAppTest, CaptionButtonsDrawAndHover) {
  kit::UiRoot root;
  root.setView(std::make_shared<RootApp>(prefs, settings));
  auto rest = frame(root, {1280, 820});
  // Three 46 × 32 buttons in the top-right corner; the icons are light.
  EXPECT_GT(brightPixels(rest.get(), 1280 - 46, 0, 1280, 32, 64), 5);
  EXPECT_GT(brightPixels(rest.get(), 1280 - 92, 0, 1280 - 46, 32, 64), 5);
  EXPECT_GT(brightPixels(rest.get(), 1280 - 138, 0, 1280 - 92, 32, 64), 5);
  EXPECT_EQ(pixel(rest.get(), 1280 - 4, 2), (Rgb{0x07, 0x07, 0x0B}));

  kit::PointerEvent e;
  e.phase = kit::PointerPhase::hover;
  e.position = {1280 - 23, 16};
  root.dispatch(e);
  auto closeHot = frame(root, {1280, 820});
  EXPECT_EQ(pixel(closeHot.get(), 1280 - 4, 2), rgbOf(kCloseHoverColor));

  // The minimise button only takes a faint tint; the close button cools down.
  e.position = {1280 - 115, 16};
  root.dispatch(e);
  auto minHot = frame(root, {1280, 820});
  ASSERT_TRUE(kit::writePng(minHot.get(), (out / "shell-hover.png").string()));
  EXPECT_EQ(pixel(minHot.get(), 1280 - 4, 2), (Rgb{0x07, 0x07, 0x0B}));
  const Rgb tint = pixel(minHot.get(), 1280 - 136, 2);
  EXPECT_NE(tint, (Rgb{0x07, 0x07, 0x0B}));
  EXPECT_LT(tint.r + tint.g + tint.b, 3 * 64);
}

TEST_F(RootAppTest, CompactWindowShowsTheNarrowSidebarWithoutLabels) {
  kit::UiRoot root;
  root.setView(std::make_shared<RootApp>(prefs, settings));
  auto img = frame(root, {1000, 700});
  ASSERT_TRUE(kit::writePng(img.get(), (out / "shell-1000.png").string()));
  // The sidebar is 76 px plus its gap; the page title starts after it.
  EXPECT_EQ(pixel(img.get(), 88, 400), (Rgb{0x07, 0x07, 0x0B}));
  EXPECT_EQ(pixel(img.get(), 12, 450), (Rgb{0x0E, 0x0E, 0x15}));
  EXPECT_GT(brightPixels(img.get(), 100, 90, 400, 160), 30);
  // Icons only: nothing bright right of the rail's icons in its rows.
  EXPECT_EQ(brightPixels(img.get(), 60, 180, 84, 330), 0);
}

}  // namespace
}  // namespace zevo::ui
