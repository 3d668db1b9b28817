/*
 * Checks that the translation table is well formed and that the language functions give the right
 * texts under Russian and English. Another test ties the table to the program: it splits the
 * sources under ui into tokens, finds Russian literals passed to translate() or tr() and looks
 * them up. The table tests do not depend on the current language; the others share a fixture that
 * resets it, since it is one value for the whole process.
 */
#include "ui/base/i18n/translate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/base/i18n/translation_table.h"

namespace zevo::ui::i18n {
namespace {

// A test that needs English calls use(); one that does not relies on "ru" being in force when it
// starts.
class Language : public ::testing::Test {
 protected:
  void TearDown() override { uiLanguage().set("ru"); }
  void use(const char* lang) { uiLanguage().set(lang); }
};

// A multiset keeps repeats but not order: a text with {n} twice needs {n} twice in the other
// language, in whatever place. Only ASCII letters and underscores count as a name.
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
    // The lookup map keeps the first of two equal keys, so the translation of a duplicate would
    // never be shown.
    EXPECT_TRUE(seen.insert(e.russian).second) << "duplicate key " << e.russian;
    EXPECT_FALSE(e.english.empty()) << e.russian;
    EXPECT_FALSE(e.russian.empty());
    // Lookups match exact bytes, so a stray space at either end would make the key miss the text
    // used on screen.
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
  // The sets must be equal, so a new entry that maps to itself fails here until it is added to
  // this list.
  EXPECT_EQ(same, (std::set<std::string_view>{"EP", "K-Pop", "Язык / Language", "{k} → «{n}»"}));
}

TEST(TranslationTable, NoEnglishValueIsLeftInCyrillic) {
  for (const auto& e : translationEntries()) {
    // The entries listed in the test above may keep Cyrillic, as "Язык / Language" does.
    if (e.russian == e.english) continue;
    // Cyrillic letters are two-byte sequences starting 0xD0 or 0xD1 in UTF-8.
    bool cyrillic = std::any_of(e.english.begin(), e.english.end(), [](char c) {
      auto b = static_cast<unsigned char>(c);
      return b == 0xD0 || b == 0xD1;
    });
    EXPECT_FALSE(cyrillic) << e.russian << " → " << e.english;
  }
}

// A C++ source as words, the texts of its string literals (adjacent ones
// joined, the usual escapes undone) and single marks; comments and
// character literals are left out.
struct SourceToken {
  enum Kind { word, text, mark } kind;
  std::string value;
  // The line where the token starts; for joined literals, where the first one starts.
  int line;
};

// Scans once from left to right. Literals are consumed whole, so "//" inside a string does not
// start a comment. The position moves only through skipTo(), which also counts the line breaks
// passed; a token's line must therefore be read before the skip.
std::vector<SourceToken> sourceTokens(const std::string& s) {
  std::vector<SourceToken> out;
  const std::size_t n = s.size();
  std::size_t i = 0;
  int line = 1;
  auto isWordChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  auto skipTo = [&](std::size_t end) {
    line += static_cast<int>(std::count(s.begin() + i, s.begin() + end, '\n'));
    i = end;
  };
  auto addText = [&](std::string t, int at) {
    // Whitespace and comments yield no token, so literals split over several lines meet here and
    // become one text, as they do for the compiler.
    if (!out.empty() && out.back().kind == SourceToken::text) {
      out.back().value += t;
    } else {
      out.push_back({SourceToken::text, std::move(t), at});
    }
  };
  // A quoted literal from its opening quote `q`: its text, `i` past it.
  auto quoted = [&](char q) {
    std::string t;
    std::size_t j = i + 1;
    while (j < n && s[j] != q) {
      if (s[j] == '\\' && j + 1 < n) {
        const char e = s[j + 1];
        // Other escapes give the character after the backslash, so an escaped quote is kept in the
        // text and does not end the literal.
        t += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        j += 2;
      } else {
        t += s[j++];
      }
    }
    // Steps over the closing quote; the bound covers a literal that runs to the end of the source.
    skipTo(std::min(n, j + 1));
    return t;
  };
  while (i < n) {
    const char c = s[i];
    if (s.compare(i, 2, "//") == 0) {
      skipTo(std::min(n, s.find('\n', i)));
    } else if (s.compare(i, 2, "/*") == 0) {
      const std::size_t end = s.find("*/", i + 2);
      skipTo(end == std::string::npos ? n : end + 2);
    } else if (std::isspace(static_cast<unsigned char>(c))) {
      skipTo(i + 1);
    } else if (isWordChar(c)) {
      std::size_t j = i;
      while (j < n && isWordChar(s[j])) ++j;
      const std::string w = s.substr(i, j - i);
      const bool prefix = w == "u8" || w == "u" || w == "U" || w == "L";
      const bool raw = w == "R" || w == "u8R" || w == "uR" || w == "UR" || w == "LR";
      if (j < n && s[j] == '"' && raw) {
        const std::size_t open = s.find('(', j);
        // The closing mark repeats the delimiter: for R"x(a"b)x" it is )x" and the text is a"b,
        // taken without undoing escapes.
        const std::string close = ")" + s.substr(j + 1, open - j - 1) + "\"";
        const std::size_t end = s.find(close, open);
        const int at = line;
        addText(s.substr(open + 1, end - open - 1), at);
        skipTo(end + close.size());
      } else if (j < n && (s[j] == '"' || s[j] == '\'') && prefix) {
        skipTo(j);  // the literal follows
      } else if (std::isdigit(static_cast<unsigned char>(c))) {
        while (j < n && (isWordChar(s[j]) || s[j] == '.' || s[j] == '\'')) ++j;  // 1'000, 0.5f
        // Taking the digit separator into the number keeps its apostrophe from opening a character
        // literal.
        out.push_back({SourceToken::word, s.substr(i, j - i), line});
        skipTo(j);
      } else {
        out.push_back({SourceToken::word, w, line});
        skipTo(j);
      }
    } else if (c == '"') {
      const int at = line;
      addText(quoted('"'), at);
    } else if (c == '\'') {
      (void)quoted('\'');
    } else {
      out.push_back({SourceToken::mark, std::string(1, c), line});
      skipTo(i + 1);
    }
  }
  return out;
}

bool hasCyrillic(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == 0xD0 || b == 0xD1;
  });
}

// Each Russian text that a source hands to translate() (or to a screen's own
// tr()) as a literal, whole or as a branch of a conditional, is a key of the
// table: without one the English interface shows it in Russian.
TEST(TranslationTable, EveryRussianTextTheSourcesTranslateHasAnEntry) {
  namespace fs = std::filesystem;
  const fs::path ui = fs::path(ZEVO_SOURCE_DIR) / "ui";
  std::vector<std::string> missing;
  std::size_t checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(ui)) {
    const fs::path rel = fs::relative(entry.path(), ui.parent_path());
    // The path is relative to the source root, so a directory called "tests" above the root does
    // not exclude everything.
    if (!entry.is_regular_file() || (rel.extension() != ".cpp" && rel.extension() != ".h") ||
        std::find(rel.begin(), rel.end(), "tests") != rel.end())
      continue;
    std::ifstream in(entry.path());
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::vector<SourceToken> t = sourceTokens(buffer.str());
    // Bounds-checked, so looking one token ahead at the end of a source is allowed.
    auto is = [&](std::size_t k, const char* v) { return k < t.size() && t[k].value == v; };
    for (std::size_t k = 0; k + 1 < t.size(); ++k) {
      if (t[k].kind != SourceToken::word || (t[k].value != "translate" && t[k].value != "tr") ||
          !is(k + 1, "("))
        continue;
      // Depth 1 is directly inside the call's own parentheses. Texts in a nested call are skipped
      // here; if that call is itself translate() or tr(), the outer loop reaches it later.
      int depth = 0;
      for (std::size_t a = k + 1; a < t.size(); ++a) {
        if (t[a].kind == SourceToken::mark && t[a].value == "(") ++depth;
        if (t[a].kind == SourceToken::mark && t[a].value == ")" && --depth == 0) break;
        if (depth != 1 || t[a].kind != SourceToken::text || !hasCyrillic(t[a].value)) continue;
        // The neighbours show whether the literal is a complete argument or branch. In translate(a
        // ? "X" : "Y") both are checked, while a literal joined to something with + is not.
        const bool whole = (is(a - 1, "(") || is(a - 1, "?") || is(a - 1, ":")) &&
                           (is(a + 1, ")") || is(a + 1, ":"));
        if (!whole) continue;
        ++checked;
        // englishFor() ignores the current language, so no switch to English is needed.
        if (!englishFor(t[a].value))
          missing.push_back(rel.string() + ":" + std::to_string(t[a].line) + " " + t[a].value);
      }
    }
  }
  // An empty list of missing texts proves nothing if hardly any were found, so a minimum is
  // required first.
  EXPECT_GT(checked, 1000u) << "the sources were not read";
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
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
  // Under Russian even texts that have an entry come back unchanged.
  use("ru");
  for (const auto& c : cases) EXPECT_EQ(translate(c.text), c.text);
}

TEST_F(Language, PlaceholdersAreFilledAfterTranslation) {
  use("en");
  // The key holds the placeholder itself, so filling first would give "Выбрано: 3", which the
  // table lookup would miss.
  EXPECT_EQ(fillPlaceholder(translate("Выбрано: {n}"), "n", "3"), "Selected: 3");
  // A value that contains its own placeholder is not filled again, which would otherwise never
  // end.
  EXPECT_EQ(fillPlaceholder("{n} и {n}", "n", "{n}"), "{n} и {n}");
}

// The last two digits override the last one: 101 leaves 1 and 1 and takes "one", while 111 leaves
// 1 and 11 and takes "many".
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
  // 21 takes the singular form in Russian but not in English, and -1 is not one either.
  for (long n : {0L, 2L, 11L, 21L, -1L})
    EXPECT_EQ(plural(n, "a", "b", "c", "one", "other"), "other") << n;
  EXPECT_EQ(plural(1, "a", "b", "c", "one", "other"), "one");
}

TEST_F(Language, StoredLanguageAndPicks) {
  EXPECT_EQ(normalizeUiLanguage("en"), "en");
  // Only the exact text "en" selects English; case and spaces are not forgiven.
  for (const char* s : {"", "EN", " en", "de", "ru"}) EXPECT_EQ(normalizeUiLanguage(s), "ru") << s;
  EXPECT_EQ(pickByLanguage("да", "yes"), "да");
  use("en");
  EXPECT_EQ(pickByLanguage("да", "yes"), "yes");
  EXPECT_EQ(digitGroupSeparator(), "\u2009");
}

}  // namespace
}  // namespace zevo::ui::i18n
