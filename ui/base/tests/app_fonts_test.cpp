#include "ui/base/app_fonts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "tests/support/needs.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/text/font_faces.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& p) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << "x";
}

TEST(AppFonts, InstalledFolderBesideTheLibraryComesFirst) {
  test::TempDir t;
  const fs::path lib = t / "lib";
  touch(lib / "data" / "zevo_assets" / "fonts" / "onest.ttf");
  touch(t / "src" / "fonts" / "onest.ttf");
  FontSearch s{lib, lib, t / "src" / "fonts"};
  EXPECT_EQ(findAppFontDirectory(s), lib / "data" / "zevo_assets" / "fonts");
}

TEST(AppFonts, SourceFontsOnlyForALibraryInsideTheBuildTree) {
  test::TempDir t;
  const fs::path src = t / "src" / "fonts";
  touch(src / "onest.ttf");
  fs::create_directories(t / "bin");
  fs::create_directories(t / "installed");
  EXPECT_EQ(findAppFontDirectory({t / "bin", t / "bin", src}), src);
  // An installed copy never reads the tree it was built from.
  EXPECT_EQ(findAppFontDirectory({t / "installed", t / "bin", src}), std::nullopt);
  EXPECT_EQ(findAppFontDirectory({{}, {}, src}), std::nullopt);
}

TEST(AppFonts, FolderWithoutTrueTypeFilesIsSkipped) {
  test::TempDir t;
  const fs::path lib = t / "lib";
  // WOFF2 cannot be drawn; an empty or woff-only folder is no font folder.
  touch(lib / "data" / "zevo_assets" / "fonts" / "onest.woff2");
  touch(lib / "zevo_assets" / "fonts" / "icons.otf");
  EXPECT_EQ(findAppFontDirectory({lib, {}, {}}), lib / "zevo_assets" / "fonts");
  EXPECT_FALSE(registerAppFonts({t / "none", {}, {}}).has_value());
}

TEST(AppFonts, ThisBuildFindsTheUnpackedFonts) {
  const fs::path bin = ZEVO_BIN_DIR;
  const fs::path src = fs::path(ZEVO_SOURCE_DIR) / "third_party" / "assets" / "fonts";
  if (!zevo::test::available(fs::exists(src / "onest-cyrillic-400-normal.ttf"),
                             "the unpacked app fonts (scripts/install-deps)"))
    GTEST_SKIP() << "fonts not unpacked";
  auto dir = registerAppFonts({bin, bin, src});
  ASSERT_TRUE(dir.has_value());
  EXPECT_EQ(*dir, src);
}

// Started on the preload's thread, the early start finds the folder and adds
// it for the process; the main thread takes the folder up from there and its
// text, Cyrillic included, is drawn in the folder's faces.
TEST(AppFonts, StartedEarlyOnAnotherThreadTheMainThreadTakesTheFolderUp) {
  const fs::path bin = ZEVO_BIN_DIR;
  const fs::path src = fs::path(ZEVO_SOURCE_DIR) / "third_party" / "assets" / "fonts";
  if (!zevo::test::available(fs::exists(src / "material-symbols-rounded.ttf"),
                             "the unpacked app fonts (scripts/install-deps)"))
    GTEST_SKIP() << "fonts not unpacked";
  EXPECT_EQ(earlyAppFontDirectory(), std::nullopt);
  std::thread([&] { startAppFontsEarly({bin, bin, src}); }).join();
  ASSERT_EQ(earlyAppFontDirectory(), src);
  ASSERT_TRUE(kit::registerFontDirectory(src.string()));
  const kit::TextStyle bold{.family = "Onest", .size = 14, .weight = 700};
  for (const auto& face : kit::fontFacesFor("Главная Aa", bold))
    EXPECT_EQ(fs::path(face.file).parent_path(), src) << face.family;
}

// Without fonts it says so with an empty folder, and starts nothing.
TEST(AppFonts, StartedEarlyWithoutFontsLeavesAnEmptyFolder) {
  test::TempDir t;
  std::thread([&] { startAppFontsEarly({t / "none", {}, {}}); }).join();
  EXPECT_EQ(earlyAppFontDirectory(), fs::path());
}

}  // namespace
}  // namespace zevo::ui
