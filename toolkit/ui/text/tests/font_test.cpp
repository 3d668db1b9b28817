// The app font becomes usable once its folder is registered. Pango draws
// through HarfBuzz, which reads TrueType/OpenType files but not the WOFF2
// files the font package ships, so the test unpacks two of them first (the
// install step does the same for the app). Its own binary: registration is
// process-wide.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/needs.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/text/font_faces.h"
#include "toolkit/ui/text/text_layout.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {
namespace {

namespace fs = std::filesystem;

TEST(Fonts, RegisteringAFolderOfTtfFilesMakesOnestAvailable) {
  const fs::path files =
      fs::path(ZEVO_SOURCE_DIR) / "third_party/assets/node_modules/@fontsource/onest/files";
  if (!zevo::test::available(fs::is_directory(files),
                             "the app font package (scripts/install-deps)"))
    GTEST_SKIP() << "font package not installed (scripts/install-deps)";
  if (!zevo::test::tools_present({"woff2_decompress"})) GTEST_SKIP() << "woff2 tools not installed";
  zevo::test::TempDir dir;
  for (const char* subset : {"latin", "cyrillic"}) {
    const std::string name = std::string("onest-") + subset + "-400-normal.woff2";
    fs::copy_file(files / name, dir / name);
    const std::string cmd = "woff2_decompress '" + (dir / name).string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    fs::remove(dir / name);
  }
  const TextStyle onest{.family = "Onest", .size = 20};
  const TextStyle dejavu{.family = "DejaVu Sans", .size = 20};
  const std::string sample = "Zevo Music — Привет 0123";
  const double before = measureTextWidth(sample, onest);
  EXPECT_DOUBLE_EQ(before, measureTextWidth(sample, dejavu));  // unknown family: the fallback
  ASSERT_TRUE(registerFontDirectory(dir.path().string()));
  const double after = measureTextWidth(sample, onest);
  EXPECT_NE(after, before);
  EXPECT_GT(after, 0);
  EXPECT_FALSE(registerFontDirectory((dir / "missing").string()));
}

TEST(Fonts, IconsByNameOutlinedAndFilled) {
  const fs::path fonts = fs::path(ZEVO_SOURCE_DIR) / "third_party/assets/fonts";
  if (!zevo::test::available(fs::exists(fonts / "material-symbols-rounded.ttf"),
                             "the unpacked material-symbols-rounded.ttf (scripts/install-deps)"))
    GTEST_SKIP() << "icon font not unpacked";
  zevo::test::TempDir dir;
  fs::copy_file(fonts / "material-symbols-rounded.ttf", dir / "material-symbols-rounded.ttf");
  ASSERT_TRUE(registerFontDirectory(dir.path().string()));
  // The name shapes into one square glyph, not ten letters.
  const TextStyle iconFont{.family = kIconFontFamily, .size = 24};
  EXPECT_NEAR(measureTextWidth("play_arrow", iconFont), 24, 1);
  EXPECT_NEAR(measureTextWidth("favorite", iconFont), 24, 1);
  // Filled covers more of its square than outlined.
  auto ink = [](bool filled) {
    UiRoot root;
    root.setView(align(Alignment::topLeft(),
                       icon("favorite", {.size = 48, .color = kBlack, .filled = filled})));
    CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 48, 48));
    CairoContext cr(cairo_create(img.get()));
    root.render(cr.get(), {48, 48});
    long sum = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) sum += testing::pixelAt(img.get(), x, y).a;
    return sum;
  };
  const long outlined = ink(false), filled = ink(true);
  EXPECT_GT(outlined, 0);
  EXPECT_GT(filled, outlined * 3 / 2);
}

TEST(Fonts, DigitsOfTheDefaultStyleComeFromTheAppFont) {
  const fs::path fonts = fs::path(ZEVO_SOURCE_DIR) / "third_party/assets/fonts";
  if (!zevo::test::available(fs::exists(fonts / "onest-latin-400-normal.ttf"),
                             "the unpacked onest-latin-400-normal.ttf (scripts/install-deps)"))
    GTEST_SKIP() << "app font not unpacked";
  ASSERT_TRUE(registerFontDirectory(fonts.string()));
  // Digits have emoji forms: a colour emoji font anywhere in the family
  // list would draw them, grey and wide, instead of the app font.
  const TextStyle byDefault{.size = 16};
  const TextStyle onest{.family = "Onest", .size = 16};
  for (const char* sample : {"0123456789", "12:34", "Трек 7 из 12"})
    EXPECT_DOUBLE_EQ(measureTextWidth(sample, byDefault), measureTextWidth(sample, onest))
        << sample;
}

// Styles loaded on a thread of their own serve the main thread's text: the
// fonts registered before are found, shaping and drawing answer what they
// answer without the preparation, and a registration after it still counts.
TEST(Fonts, StylesPreparedOnAThreadServeTheTextLaidOutAfter) {
  const fs::path fonts = fs::path(ZEVO_SOURCE_DIR) / "third_party/assets/fonts";
  if (!zevo::test::available(fs::exists(fonts / "material-symbols-rounded.ttf"),
                             "the unpacked material-symbols-rounded.ttf (scripts/install-deps)"))
    GTEST_SKIP() << "icon font not unpacked";
  zevo::test::TempDir dir;
  fs::copy_file(fonts / "material-symbols-rounded.ttf", dir / "material-symbols-rounded.ttf");
  ASSERT_TRUE(registerFontDirectory(dir.path().string()));
  const TextStyle iconFont{.family = kIconFontFamily, .size = 24};
  std::vector<PreparedTextStyle> styles;
  for (double size : {24.0, 32.0})
    styles.push_back({iconFont.withSize(size), "play_arrow favorite"});
  styles.push_back({TextStyle{.size = 16}, "Главная 0123"});
  prepareTextStylesInBackground(std::move(styles));
  EXPECT_NEAR(measureTextWidth("play_arrow", iconFont), 24, 1);
  EXPECT_NEAR(measureTextWidth("favorite", iconFont.withSize(32)), 32, 1);
  EXPECT_NEAR(measureTextWidth("queue_music", iconFont), 24, 1);  // a name not prepared
  // Once text is out, another preparation changes nothing.
  prepareTextStylesInBackground({{iconFont.withSize(40), "home"}});
  EXPECT_NEAR(measureTextWidth("home", iconFont.withSize(40)), 40, 1);
  if (!fs::exists(fonts / "onest-latin-400-normal.ttf")) return;
  const TextStyle onest{.family = "Onest", .size = 20};
  const double fallback = measureTextWidth("Zevo Привет", onest);
  ASSERT_TRUE(registerFontDirectory(fonts.string()));
  EXPECT_NE(measureTextWidth("Zevo Привет", onest), fallback);
}

// The start-up's order: the folder is added for the process and the styles
// are prepared on another thread (the UI library's preload), then the main
// thread registers the same folder and lays text out. The preparation serves
// that text, Cyrillic included, from the folder's faces, and no face is
// listed twice however often the folder was added.
TEST(Fonts, AFolderAddedAndPreparedOnAnotherThreadServesTheMainThreadsText) {
  const fs::path fonts = fs::path(ZEVO_SOURCE_DIR) / "third_party/assets/fonts";
  if (!zevo::test::available(fs::exists(fonts / "material-symbols-rounded.ttf"),
                             "the unpacked app fonts (scripts/install-deps)"))
    GTEST_SKIP() << "app fonts not unpacked";
  const TextStyle onest{.family = "Onest", .size = 20, .weight = 700};
  const std::string sample = "Zevo Привет";
  std::thread([&] {
    EXPECT_TRUE(addProcessFontDirectory(fonts.string()));
    EXPECT_TRUE(addProcessFontDirectory(fonts.string()));
    EXPECT_FALSE(addProcessFontDirectory((fonts / "missing").string()));
    prepareTextStylesInBackground({{onest, sample}});
  }).join();
  ASSERT_TRUE(registerFontDirectory(fonts.string()));
  const auto faces = fontFacesFor(sample, onest);
  ASSERT_FALSE(faces.empty());
  for (const auto& face : faces) {
    EXPECT_EQ(face.family, "Onest");
    EXPECT_EQ(fs::path(face.file).parent_path(), fonts) << face.file;
  }
  // A variable font lists several patterns per file, but never one twice.
  std::set<std::string> listed;
  FcFontSet* app = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication);
  ASSERT_NE(app, nullptr);
  for (int i = 0; i < app->nfont; ++i) {
    FcChar8* name = FcNameUnparse(app->fonts[i]);
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(listed.emplace(reinterpret_cast<const char*>(name)).second) << name;
    FcStrFree(name);
  }
  EXPECT_GT(listed.size(), 9u);
}

}  // namespace
}  // namespace zevo::kit
