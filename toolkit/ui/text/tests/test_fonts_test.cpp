// The fonts the tests draw with: under the tests' fontconfig set-up a family
// name stands for the face that set-up lists, whatever else the machine has,
// so goldens come out alike on every machine. Its own binary: the set-up is
// read once per process, at the first text.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "toolkit/ui/text/font_faces.h"
#include "toolkit/ui/text/text_layout.h"

namespace zevo::kit {
namespace {

namespace fs = std::filesystem;

const fs::path kPackageFonts = fs::path(ZEVO_TEST_FONTCONFIG_FILE).parent_path() / "packages";
const fs::path kAppFonts = fs::path(ZEVO_SOURCE_DIR) / "third_party/assets/fonts";

bool inside(const fs::path& file, const fs::path& dir) {
  const std::string f = file.lexically_normal().string(), d = dir.lexically_normal().string();
  return f.rfind(d + "/", 0) == 0;
}

class TestFonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Run by hand the binary gets the set-up the launcher gives under ctest.
    setenv("FONTCONFIG_FILE", ZEVO_TEST_FONTCONFIG_FILE, 1);
    // As the program does before its first frame.
    registerFontDirectory(kAppFonts.string());
  }
};

TEST(TestFontsSetUp, EveryFontFontconfigKnowsComesFromTheListedPackages) {
  setenv("FONTCONFIG_FILE", ZEVO_TEST_FONTCONFIG_FILE, 1);
  FcConfig* config = FcInitLoadConfigAndFonts();
  ASSERT_NE(config, nullptr);
  FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
  ASSERT_NE(fonts, nullptr);
  ASSERT_GT(fonts->nfont, 0);
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    ASSERT_EQ(FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file), FcResultMatch);
    EXPECT_TRUE(inside(reinterpret_cast<const char*>(file), kPackageFonts)) << file;
  }
  FcConfigDestroy(config);
}

TEST_F(TestFonts, FamilyNamesStandForTheFacesTheSetUpLists) {
  struct Case {
    std::string family, sample, face;
    fs::path folder;
  };
  const Case cases[] = {
      // Key caps, logs and codes.
      {"monospace", "Ctrl+Shift+Q 0123", "DejaVu Sans Mono", kPackageFonts / "fonts-dejavu-core"},
      {"sans-serif", "Zevo Music", "DejaVu Sans", kPackageFonts / "fonts-dejavu-core"},
      {kDefaultFontFamily, "Главная Zevo 0123", "Onest", kAppFonts},
      {kIconFontFamily, "play_arrow", "Material Symbols Rounded", kAppFonts},
      {kDefaultFontFamily, "🎵", "Noto Color Emoji", kPackageFonts / "fonts-noto-color-emoji"},
  };
  for (const Case& c : cases) {
    const auto faces = fontFacesFor(c.sample, TextStyle{.family = c.family, .size = 14});
    ASSERT_FALSE(faces.empty()) << c.family;
    for (const FontFace& f : faces) {
      EXPECT_EQ(f.family, c.face) << c.family << " for " << c.sample;
      EXPECT_TRUE(inside(f.file, c.folder)) << c.family << ": " << f.file;
    }
  }
}

}  // namespace
}  // namespace zevo::kit
