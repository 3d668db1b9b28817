#include "ui/base/i18n/translate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>

#include "ui/base/i18n/translation_table.h"

namespace zevo::ui::i18n {
namespace {

class Language : public ::testing::Test {
 protected:
  void TearDown() override { uiLanguage().set("ru"); }
  void use(const char* lang) { uiLanguage().set(lang); }
};

std::multiset<std::string> placeholders(std::string_view text) {
  static const std::regex re(R"(\{[A-Za-z_]+\})");
  std::multiset<std::string> out;
  std::string s(text);
  for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

TEST(TranslationTable, EveryKeyIsUniqueTrimmedAndKeepsItsPlaceholders) {
  std::set<std::string_view> seen;
  for (const auto& e : translationEntries()) {
    EXPECT_TRUE(seen.insert(e.russian).second) << "duplicate key " << e.russian;
    EXPECT_FALSE(e.english.empty()) << e.russian;
    EXPECT_FALSE(e.russian.empty());
    EXPECT_NE(e.russian.front(), ' ') << e.russian;
    EXPECT_NE(e.russian.back(), ' ') << e.russian;
    EXPECT_EQ(e.russian.find('"'), std::string_view::npos) << e.russian;
    EXPECT_EQ(placeholders(e.russian), placeholders(e.english)) << e.russian << " → " << e.english;
  }
  EXPECT_EQ(seen.size(), translationEntries().size());
}

TEST(TranslationTable, OnlyTextsThatReadTheSameInBothLanguagesMapToThemselves) {
  std::set<std::string_view> same;
  for (const auto& e : translationEntries())
    if (e.russian == e.english) same.insert(e.russian);
  EXPECT_EQ(same, (std::set<std::string_view>{"EP", "K-Pop", "Язык / Language", "{k} → «{n}»"}));
}

TEST(TranslationTable, NoEnglishValueIsLeftInCyrillic) {
  for (const auto& e : translationEntries()) {
    if (e.russian == e.english) continue;
    // Cyrillic letters are two-byte sequences starting 0xD0 or 0xD1 in UTF-8.
    bool cyrillic = std::any_of(e.english.begin(), e.english.end(), [](char c) {
      auto b = static_cast<unsigned char>(c);
      return b == 0xD0 || b == 0xD1;
    });
    EXPECT_FALSE(cyrillic) << e.russian << " → " << e.english;
  }
}

TEST_F(Language, TranslateLooksUpExactKeysOnlyUnderEnglish) {
  struct Case {
    const char* text;
    const char* english;
  };
  const Case cases[] = {
      {"Выбрано: {n}", "Selected: {n}"},
      {"Скачиваю «{t}»…", "Downloading \"{t}\"…"},
      {"Я в Zevo Music: {name} (@{user})\nСкачать: {url}",
       "I'm on Zevo Music: {name} (@{user})\nGet it: {url}"},
      {"Поиск в плейлисте…", "Search in playlist…"},
      // Three full stops are not the ellipsis character: no match.
      {"Поиск в плейлисте...", "Поиск в плейлисте..."},
      {"Поиск в плейлисте… ", "Поиск в плейлисте… "},
      {"EP", "EP"},
      {"Нет такого текста в таблице", "Нет такого текста в таблице"},
  };
  use("en");
  for (const auto& c : cases) EXPECT_EQ(translate(c.text), c.english) << c.text;
  use("ru");
  for (const auto& c : cases) EXPECT_EQ(translate(c.text), c.text);
}

TEST_F(Language, PlaceholdersAreFilledAfterTranslation) {
  use("en");
  EXPECT_EQ(fillPlaceholder(translate("Выбрано: {n}"), "n", "3"), "Selected: 3");
  EXPECT_EQ(fillPlaceholder("{n} и {n}", "n", "{n}"), "{n} и {n}");
}

TEST_F(Language, RussianPluralRules) {
  struct Case {
    long n;
    const char* form;
  };
  const Case cases[] = {{1, "one"},    {21, "one"},  {101, "one"}, {2, "few"},   {3, "few"},
                        {4, "few"},    {22, "few"},  {104, "few"}, {0, "many"},  {5, "many"},
                        {11, "many"},  {12, "many"}, {14, "many"}, {19, "many"}, {25, "many"},
                        {111, "many"}, {112, "many"}};
  for (const auto& c : cases)
    EXPECT_EQ(plural(c.n, "one", "few", "many", "en1", "enN"), c.form) << c.n;
  // Negative numbers use the Euclidean remainders: -1 leaves 9 and 99.
  EXPECT_EQ(plural(-1, "one", "few", "many", "en1", "enN"), "many");
  EXPECT_EQ(plural(-8, "one", "few", "many", "en1", "enN"), "few");  // remainders 2 and 92
}

TEST_F(Language, EnglishPluralIsOneOnlyForExactlyOne) {
  use("en");
  for (long n : {0L, 2L, 11L, 21L, -1L})
    EXPECT_EQ(plural(n, "a", "b", "c", "one", "other"), "other") << n;
  EXPECT_EQ(plural(1, "a", "b", "c", "one", "other"), "one");
}

TEST_F(Language, StoredLanguageAndPicks) {
  EXPECT_EQ(normalizeUiLanguage("en"), "en");
  for (const char* s : {"", "EN", " en", "de", "ru"}) EXPECT_EQ(normalizeUiLanguage(s), "ru") << s;
  EXPECT_EQ(pickByLanguage("да", "yes"), "да");
  use("en");
  EXPECT_EQ(pickByLanguage("да", "yes"), "yes");
  EXPECT_EQ(digitGroupSeparator(), "\u2009");
}

}  // namespace
}  // namespace zevo::ui::i18n
