// The flag list's search and the insertion of a flag at a field's
// selection.
#include <gtest/gtest.h>

#include "ui/account/country_flag_picker.h"

namespace zevo::ui {
namespace {

std::vector<std::string> codes(const std::vector<CountryFlag>& flags) {
  std::vector<std::string> out;
  for (const auto& f : flags) out.push_back(f.code);
  return out;
}

TEST(CountryFlags, TheListHoldsFortySixFlagsMadeOfTheirCodes) {
  const auto& all = countryFlags();
  ASSERT_EQ(all.size(), 46u);
  EXPECT_EQ(all.front().code, "RU");
  EXPECT_EQ(all.front().emoji, "\U0001F1F7\U0001F1FA");
  EXPECT_EQ(all.back().code, "TW");
  EXPECT_EQ(all.back().ru, "Тайвань");
}

TEST(CountryFlags, SearchMatchesNamesCodesAndEmojiInListOrder) {
  struct Case {
    std::string query;
    std::vector<std::string> codes;
  } cases[] = {
      {"кор", {"KR"}},
      {"uk", {"UA", "GB"}},
      {"\U0001F1EF", {"JP"}},  // the regional indicator J alone
      {"  RU ", {"RU", "BY"}},
      {"ГЕРМ", {"DE"}},
      {"zz", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(codes(countryFlagMatches(c.query)), c.codes) << c.query;
  EXPECT_EQ(countryFlagMatches("   ").size(), 46u) << "a blank query shows every flag";
}

TEST(CountryFlags, AFlagGoesInAtTheSelection) {
  const std::string ru = "\U0001F1F7\U0001F1FA";
  struct Case {
    long long start, end;
    std::string text;
    long long caret;
  } cases[] = {
      {2, 2, "an" + ru + "na", 2 + 8},  // the caret after the second letter
      {0, 4, ru, 8},                    // all of it selected
      {-1, -1, "anna" + ru, 12},        // no selection: appended
      {9, 9, "anna" + ru, 12},          // a start past the text: appended
      {1, 0, "a" + ru + "nna", 9},      // an end before the start replaces nothing
      {1, 30, "a" + ru + "nna", 9},     // nor does one past the text
  };
  for (const auto& c : cases) {
    const FlagInsertion r = insertFlagAtSelection("anna", c.start, c.end, ru);
    EXPECT_EQ(r.text, c.text) << c.start << ".." << c.end;
    EXPECT_EQ(r.caret, c.caret) << c.start << ".." << c.end;
  }
}

TEST(CountryFlags, AFieldTakesTheFlagAtItsCaretAndKeepsTheCaretAfterIt) {
  const std::string jp = countryFlags()[1].emoji;
  kit::TextEditingController field("anna");
  field.setSelection({2, 2});
  field.setComposing("x");
  insertFlagAtSelection(field, jp);
  EXPECT_EQ(field.text(), "an" + jp + "na");
  EXPECT_EQ(field.selection(), (kit::TextSelection{2 + jp.size(), 2 + jp.size()}));
  EXPECT_TRUE(field.composing().empty());
}

}  // namespace
}  // namespace zevo::ui
