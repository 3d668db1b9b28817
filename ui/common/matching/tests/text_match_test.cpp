// The text rules against the cases that decide matches: keys, similarity
// with and without transliteration, cleaning, channel names, artists,
// version and speed tags, release suffixes and kinds.
#include "ui/common/matching/text_match.h"

#include <gtest/gtest.h>

#include "ui/common/matching/text_regex.h"

namespace zevo::ui {
namespace {

// One row of the edit score and title score tables; scores are compared within 1e-9.
struct SimilarityCase {
  const char* a;
  const char* b;
  double expected;
};

TEST(TextKeys, AlnumKeyFoldsYoCaseAndPunctuation) {
  EXPECT_EQ(alnumKey("Ёлка!"), "елка");
  EXPECT_EQ(alnumKey("елка"), "елка");
  EXPECT_EQ(alnumKey("!!!"), "");
  EXPECT_EQ(alnumKey("AC/DC — Back in Black"), "acdcbackinblack");
  EXPECT_EQ(wordTokens("Hello,  World-Again!"),
            (std::vector<std::string>{"hello", "world", "again"}));
  EXPECT_TRUE(hasCyrillic("Kino Кино"));
  EXPECT_FALSE(hasCyrillic("Kino"));
  // The literal is split because c and d are hex digits and would otherwise be read as part of the
  // \xfe escape.
  EXPECT_EQ(alnumKey(std::string("ab\xff\xfe"
                                 "cd")),
            "ab"
            "cd")
      << "invalid bytes never pass as letters";
}

// Keys and words come from one walk over the folded lower-case text that
// copies each kept character's bytes; these pin it on the texts where that
// could differ from reading characters one by one.
TEST(TextKeys, KeysAndWordsTable) {
  // The key column is the word column joined without separators, since both outputs keep the same
  // characters.
  struct Case {
    std::string text, key;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"Straße ǅemal", "straßeǆemal", {"straße", "ǆemal"}},
      {"Ёж-Ёлка ёё", "ежелкаее", {"еж", "елка", "ее"}},
      {"e\xCC\x81t\xC3\xA9", "eté", {"e", "té"}},  // a combining mark splits
      {"ＡＢＣ 中文 ٣", "ａｂｃ中文٣", {"ａｂｃ", "中文", "٣"}},
      {"ab\xD1"
       "cd",
       "abcd",
       {"ab", "cd"}},  // a repaired byte is no letter
      {"", "", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(alnumKey(c.text), c.key) << c.text;
    EXPECT_EQ(wordTokens(c.text), c.words) << c.text;
  }
  // foldYo works on bytes and repairs nothing: in D0 D1 91 81 only the middle pair is a ё and
  // becomes D0 B5, while the outer bytes stay as they were.
  const std::pair<std::string, std::string> yo[] = {
      {"Ёлка ёжик", "Елка ежик"},
      {"\xD0\xD1\x91\x81", "\xD0\xD0\xB5\x81"},  // stray bytes around one ё
      {"\xD0\x81\xD1\x91", "\xD0\x95\xD0\xB5"},
  };
  for (const auto& [in, out] : yo) EXPECT_EQ(foldYo(in), out) << in;
}

TEST(Similarity, EditSimilarityCountsCharactersTable) {
  // The score is one minus the distance over the longer length, so one edit in three characters
  // gives 2/3. An empty side gives 0.
  const SimilarityCase cases[] = {
      {"кот", "кит", 2.0 / 3},    // one of three characters, not of six bytes
      {"ab\xff", "ab", 2.0 / 3},  // the invalid byte is one replacement character
      {"abc", "abc", 1},         {"", "abc", 0}, {"中文歌", "中文", 2.0 / 3},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(levenshteinSimilarity(c.a, c.b), c.expected, 1e-9) << c.a << " / " << c.b;
}

// Prepared texts compared with many others give the scores of the texts,
// whichever comparison first needed a transliteration.
TEST(Similarity, ComparableTextGivesTheTextScores) {
  // The list mixes scripts and lengths so that the pairs reach the direct, transliterated and
  // phonetic scores. Each prepared object is used in many pairs, so later pairs read forms that
  // earlier ones left in it.
  const char* texts[] = {
      "Кино",        "Kino", "Хор", "Hor", "Группа крови", "Gruppa krovi", "Hello World Again",
      "Hello World", "Ёлка", "!!!"};
  std::vector<ComparableText> prepared;
  for (const char* t : texts) prepared.emplace_back(t);
  for (size_t i = 0; i < std::size(texts); ++i)
    for (size_t j = 0; j < std::size(texts); ++j)
      EXPECT_EQ(titleSimilarity(prepared[i], prepared[j]), titleSimilarity(texts[i], texts[j]))
          << texts[i] << " / " << texts[j];
  EXPECT_EQ(cleanTitleForMatchOfClean(cleanTitle("Song (feat. X) - Remastered 2011")), "Song");
}

TEST(Regex, EmptyMatchesStepOverWholeCharacters) {
  // The pattern matches the empty text before a, before Ж, before b and at the end, which makes
  // four dashes; a step of one byte would cut Ж in two.
  EXPECT_EQ(TextRegex("x*").replaceAll("a\xD0\x96"
                                       "b",
                                       "-"),
            "-a-\xD0\x96-b-");
  // Patterns of more groups than the one before still give every group.
  EXPECT_TRUE(TextRegex("a").matches("cat"));
  auto m = TextRegex(R"((\w+)-(\w+)-(\w+))").find("x one-two-три y");
  ASSERT_TRUE(m);
  // Group 0 is the whole match, so three groups in the pattern give four entries.
  ASSERT_EQ(m->groups.size(), 4u);
  EXPECT_EQ(m->groups[3], "три");
  EXPECT_EQ(TextRegex("o").replaceFirst("foo", "0"), "f0o");
}

TEST(TextKeys, TransliterationAndPhoneticFold) {
  // Input is lower-cased first, so capitals come out as small letters: Щ gives shch, Х gives kh
  // and Ю gives yu.
  EXPECT_EQ(transliterate("Щука Хор Юла"), "shchuka khor yula");
  EXPECT_EQ(transliterate("Ёж, їжак, ґанок"), "ezh, yizhak, ganok");
  EXPECT_EQ(phoneticFold("khor"), "hor");
  EXPECT_EQ(phoneticFold("Shchuka"), "schuka");
}

TEST(Similarity, TitleSimilarityTable) {
  // Кино becomes kino, an exact match weighted 0.96. Хор becomes khor, which scores only 0.75 *
  // 0.96 = 0.72 against hor, but its phonetic fold is hor, worth 0.94. Hello World is two of three
  // words in a row, which lifts the score to 0.9.
  const SimilarityCase cases[] = {
      {"", "", 0},
      {"!!!", "Song", 0},
      {"Ёлка", "елка", 1},
      {"Кино", "Kino", 0.96},
      {"Kino", "Kino", 1},
      {"Хор", "Hor", 0.94},
      {"Starlight", "Starlght", 1 - 1.0 / 9},
      {"Abc", "Abd", 2.0 / 3},
      {"Hello World Again", "Hello World", 0.9},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(titleSimilarity(c.a, c.b), c.expected, 1e-9) << c.a << " / " << c.b;
}

TEST(Similarity, ContiguousWordRunOnlyWithEnoughWords) {
  // Three of four words is 0.75 of the longer title, enough for the word run rule, so the score is
  // at least 0.9.
  const double edit =
      levenshteinSimilarity(alnumKey("One Two Three Four"), alnumKey("Two Three Four"));
  EXPECT_NEAR(directTitleScore("One Two Three Four", "Two Three Four"), std::max(edit, 0.9), 1e-9);
  // Two of four words is under the 0.66 share, and they aren't adjacent either, so the edit score
  // stands: 8 deletions in 15 letters give about 0.47.
  const double twoOfFour =
      levenshteinSimilarity(alnumKey("One Two Three Four"), alnumKey("One Four"));
  EXPECT_NEAR(directTitleScore("One Two Three Four", "One Four"), twoOfFour, 1e-9);
  EXPECT_LT(twoOfFour, 0.9);
}

TEST(Cleaning, TitlesTable) {
  // Brackets go only when they hold one of the listed words, so (Remix) survives here while [HD]
  // does not.
  const std::pair<const char*, const char*> cases[] = {
      {"Artist - Song (Official Music Video) [HD]", "Artist - Song"},
      {"Song feat. X", "Song"},
      {"Song - Official Audio", "Song"},
      {"  ", ""},
      {"Song (Remix)", "Song (Remix)"},
      {"Песня (премьера клипа, 2021)", "Песня"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(cleanTitle(in), out) << in;
  // The form for matching also drops the remaining brackets and an edition after a dash, so a
  // remix and a live take both reduce to the bare title.
  EXPECT_EQ(cleanTitleForMatch("Song (feat. X) - Remastered 2011"), "Song");
  EXPECT_EQ(cleanTitleForMatch("Song (Remix) - Live at Wembley"), "Song");
}

TEST(Cleaning, ChannelNamesAndNoise) {
  EXPECT_EQ(cleanChannelName("  "), "");
  EXPECT_EQ(cleanChannelName("Band - Topic"), "Band");
  EXPECT_EQ(cleanChannelName("ArtistVEVO"), "Artist");
  EXPECT_EQ(cleanChannelName("Artist Official"), "Artist");
  // Vextor and vextor differ only in the capital: a single word written wholly in lower case
  // counts as noise. Музыка Ночи is caught by a listed word although it has a space, and Beat1999
  // by having three or more digits.
  const std::pair<const char*, bool> noise[] = {
      {"Lyrics Vault", true}, {"Nova Fields", false}, {"vextor", true}, {"Vextor", false},
      {"DJ_2000", true},      {"KORVA", false},       {"", true},       {"Музыка Ночи", true},
      {"Beat1999", true},     {"ABBA", false},
  };
  for (const auto& [name, expected] : noise) EXPECT_EQ(isNoiseChannelName(name), expected) << name;
}

TEST(Artists, SplitAndSimilarity) {
  EXPECT_EQ(splitArtists("A feat. B & C / D; E x F и G"),
            (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G"}));
  // A piece without letters or digits is dropped, so stray separators and punctuation add no
  // artists.
  EXPECT_EQ(splitArtists(" , !! , Band"), (std::vector<std::string>{"Band"}));
  // One equal pair of artists is worth 0.98; only the whole names can reach 1, as in the next
  // check, where the Topic suffix is cleaned off first.
  EXPECT_NEAR(artistSimilarity("Artist A & Artist B", "Artist B"), 0.98, 1e-9);
  EXPECT_NEAR(artistSimilarity("Band", "Band - Topic"), 1, 1e-9);
}

TEST(Tags, VersionTags) {
  // The part tag comes first whatever its place in the title, and the Roman III is written as 3.
  EXPECT_EQ(versionTags("Song (Remix) Pt. III"), (std::vector<std::string>{"part:3", "remix"}));
  EXPECT_EQ(versionTags("Song Pt. 2"), (std::vector<std::string>{"part:2"}));
  EXPECT_EQ(versionTags("Song (Part II)"), (std::vector<std::string>{"part:2"}));
  EXPECT_EQ(versionTags("Песня часть 4 (акустик, live)"),
            (std::vector<std::string>{"part:4", "acoustic", "live"}));
  EXPECT_EQ(versionTags("Alive"), std::vector<std::string>{}) << "whole words only";
}

TEST(Tags, SpeedFactorAndVariant) {
  // A factor needs decimals, must lie within 0.45 to 2.2 and be at least 0.03 away from 1, which
  // rules out x2, x2.50 and x1.01.
  EXPECT_EQ(parseSpeedFactor("Song x1.25"), 1.25);
  EXPECT_EQ(parseSpeedFactor("Song 1,5x"), 1.5);
  EXPECT_EQ(parseSpeedFactor("Song x1.01"), std::nullopt);
  EXPECT_EQ(parseSpeedFactor("Song x2.50"), std::nullopt);
  EXPECT_EQ(parseSpeedFactor("Song x2"), std::nullopt);
  EXPECT_EQ(parseSpeedFactor("Song x1.5 (1,25x)"), 1.25) << "the suffix form first";
  EXPECT_EQ(parseSpeedFactor("Песня х0.8"), 0.8) << "Cyrillic х";
  // Words decide before a factor does, and fast words before slow ones, so a title naming both
  // counts as sped up. Reverb alone counts as slowed.
  const std::pair<const char*, CatalogSpeedHint> cases[] = {
      {"Song (slowed + reverb)", CatalogSpeedHint::slowed},
      {"Song (nightcore)", CatalogSpeedHint::spedUp},
      {"Song x0.8", CatalogSpeedHint::slowed},
      {"Song", CatalogSpeedHint::none},
      {"Song slowed sped up", CatalogSpeedHint::spedUp},
      {"Песня ускоренная", CatalogSpeedHint::spedUp},
      {"Song reverb", CatalogSpeedHint::slowed},
  };
  for (const auto& [text, hint] : cases) EXPECT_EQ(detectSpeedVariant(text), hint) << text;
}

TEST(Releases, SuffixesAndKinds) {
  // Suffixes are removed repeatedly: first the Single ending, then the Deluxe one behind it.
  EXPECT_EQ(stripReleaseSuffix("Song (Deluxe) - Single"), "Song");
  EXPECT_EQ(stripReleaseSuffix(" - Single"), "- Single") << "only from a longer title";
  EXPECT_EQ(stripReleaseSuffix("Album (Deluxe Edition) [Explicit]"), "Album");
  // The name contains the word for album, so the mini-album test has to win over the word test and
  // over the 12 tracks.
  EXPECT_EQ(albumKindOf("Мини-альбом", 12), "ep");
  EXPECT_EQ(albumKindOf("", 2), "single");
  // Only whole words name a kind; compile is none of them, so the count of 5 decides.
  EXPECT_EQ(albumKindOf("compile", 5), "ep");
  EXPECT_EQ(albumKindOf("Album • 2021", 1), "album");
  EXPECT_EQ(albumKindOf("Сингл", 10), "single");
  EXPECT_EQ(albumKindOf("", 7), "album");
}

}  // namespace
}  // namespace zevo::ui
