// The account form pieces' rules: the country flags and their search, the
// flag put into a username at its selection, the mark rasters (one render
// per size, sixteen sizes kept, the oldest pushed out) and the avatar's
// initial.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/async/main_context.h"
#include "ui/account/app_mark.h"
#include "ui/account/country_flag_picker.h"
#include "ui/account/user_views.h"
#include "ui/app/memory_profile.h"

namespace zevo::ui {
namespace {

std::vector<std::string> codesFor(const std::string& query) {
  std::vector<std::string> out;
  for (const CountryFlag* f : countryFlagMatches(query)) out.push_back(f->code);
  return out;
}

TEST(CountryFlags, FortySixInOrderWithTheirRegionalLetters) {
  const auto& flags = countryFlags();
  ASSERT_EQ(flags.size(), 46u);
  EXPECT_EQ(flags.front().code, "RU");
  EXPECT_EQ(flags.back().code, "TW");
  EXPECT_EQ(flags.front().emoji, "\U0001F1F7\U0001F1FA");
  EXPECT_EQ(flags[9].nameRu, "Великобритания");
  EXPECT_EQ(flags[9].nameEn, "UK");
  for (const CountryFlag& f : flags) {
    EXPECT_EQ(f.emoji.size(), 8u) << f.code;  // two symbols of four bytes
    EXPECT_FALSE(f.nameRu.empty() || f.nameEn.empty()) << f.code;
  }
}

TEST(CountryFlags, TheSearchLooksInBothNamesTheCodeAndTheEmoji) {
  struct Case {
    std::string query;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"кор", {"KR"}},
      {"uk", {"UA", "GB"}},
      {"\U0001F1EF", {"JP"}},  // the regional letter J alone
      {"  RU ", {"RU", "BY"}},
      {"ГЕРМ", {"DE"}},
      {"zz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(codesFor(c.query), c.codes) << c.query;
  EXPECT_EQ(codesFor("   ").size(), 46u);
}

TEST(CountryFlags, TheFlagGoesAtTheSelectionAndTheCaretAfterIt) {
  const std::string ru = "\U0001F1F7\U0001F1FA";
  struct Case {
    long long start, end;
    std::string text;
    std::size_t caret;
  };
  const Case cases[] = {
      {2, 2, "an" + ru + "na", 2 + ru.size()},  // the caret after the second letter
      {0, 4, ru, ru.size()},                    // all of it selected
      {-1, -1, "anna" + ru, 4 + ru.size()},     // no valid selection: appended
      {9, 9, "anna" + ru, 4 + ru.size()},       // past the text: appended
      {3, 1, "ann" + ru + "a", 3 + ru.size()},  // an end before the start replaces nothing
      {1, 9, "a" + ru + "nna", 1 + ru.size()},  // an end past the text likewise
  };
  for (const Case& c : cases) {
    const FlagInsertion r = insertFlagAtSelection("anna", c.start, c.end, ru);
    EXPECT_EQ(r.text, c.text) << c.start << ".." << c.end;
    EXPECT_EQ(r.caret, c.caret) << c.start << ".." << c.end;
  }
  kit::TextEditingController field("anna");
  field.setSelection({1, 3});
  insertFlagInto(field, ru);
  EXPECT_EQ(field.text(), "a" + ru + "a");
  EXPECT_EQ(field.selection(), (kit::TextSelection{1 + ru.size(), 1 + ru.size()}));
}

TEST(MarkRasters, OneRenderPerSizeAndTheOldestOfSeventeenLeaves) {
  setTestBinding(false);
  ensureMarkRaster(40);
  ensureMarkRaster(40);  // a second mark of the same size while it renders
  EXPECT_TRUE(markRasterPending(40));
  const int before = markRasterRevision().value();
  kit::drain_main_context();
  EXPECT_EQ(markRasterRevision().value(), before + 1) << "rendered once";
  EXPECT_FALSE(markRasterPending(40));
  kit::ImageRef forty = cachedMarkRaster(40);
  ASSERT_TRUE(forty);
  EXPECT_EQ(cairo_image_surface_get_width(forty->get()), 40);
  // The mark in white on a clear square.
  cairo_surface_t* s = forty->get();
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int opaque = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      const unsigned char* px = data + y * stride + x * 4;
      if (px[3] > 250) {
        ++opaque;
        EXPECT_GT(px[0], 250);
      }
    }
  EXPECT_GT(opaque, 200);
  EXPECT_EQ(data[3], 0) << "the corner stays clear";
  ensureMarkRaster(40);
  EXPECT_FALSE(markRasterPending(40)) << "a cached size is not rendered again";

  for (int key = 100; key < 100 + kMarkRasterLimit; ++key) ensureMarkRaster(key);
  kit::drain_main_context();
  EXPECT_FALSE(cachedMarkRaster(40)) << "the seventeenth size pushed out the first";
  EXPECT_TRUE(cachedMarkRaster(100));
  EXPECT_TRUE(cachedMarkRaster(100 + kMarkRasterLimit - 1));

  setTestBinding(true);
  ensureMarkRaster(60);
  EXPECT_FALSE(markRasterPending(60)) << "screens drawn for tests stay vector";
  setTestBinding(false);
}

TEST(UserAvatar, TheInitialIsTheWholeFirstCharacter) {
  EXPECT_EQ(userInitial(""), "?");
  EXPECT_EQ(userInitial("anna"), "A");
  EXPECT_EQ(userInitial("ёжик"), "Ё");
  EXPECT_EQ(userInitial("\U0001F1EF\U0001F1F5 Kenji"), "\U0001F1EF\U0001F1F5");
  EXPECT_EQ(userInitial("e\u0301clair"), "E\u0301");
}

}  // namespace
}  // namespace zevo::ui
