// The app font becomes usable once its folder is registered. Pango draws
// through HarfBuzz, which reads TrueType/OpenType files but not the WOFF2
// files the font package ships, so the test unpacks two of them first (the
// install step does the same for the app). Its own binary: registration is
// process-wide.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/temp_dir.h"
#include "toolkit/ui/text_layout.h"

namespace zevo::kit {
namespace {

namespace fs = std::filesystem;

TEST(Fonts, RegisteringAFolderOfTtfFilesMakesOnestAvailable) {
  const fs::path files = fs::path(ZEVO_SOURCE_DIR) / "third_party/assets/node_modules/@fontsource/onest/files";
  if (!fs::is_directory(files)) GTEST_SKIP() << "font package not installed (scripts/install-deps)";
  if (std::system("command -v woff2_decompress > /dev/null") != 0) GTEST_SKIP() << "woff2 tools not installed";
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

}  // namespace
}  // namespace zevo::kit
