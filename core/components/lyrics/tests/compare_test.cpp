/*
 * Pins how names and titles are compared: channel names lose their suffixes, artist texts split
 * into parts, and similarity runs from 0 to 1 after case and punctuation are ignored.
 */
#include "core/components/lyrics/compare.h"

#include <gtest/gtest.h>

using namespace zevo::core::lyrics;

TEST(CleanChannelName, Table) {
  EXPECT_EQ(clean_channel_name("Adele - Topic"), "Adele");
  EXPECT_EQ(clean_channel_name("AdeleVEVO"), "Adele");
  // Both suffixes go, but a name that is nothing except the suffix stays whole.
  EXPECT_EQ(clean_channel_name("Adele - Topic VEVO"), "Adele");
  EXPECT_EQ(clean_channel_name("VEVO"), "VEVO");
  EXPECT_EQ(clean_channel_name("  adele - topic "), "adele");
  EXPECT_EQ(clean_channel_name("Adele - TOPIC"), "Adele - TOPIC");
}

TEST(TitleSimilarity, Table) {
  EXPECT_DOUBLE_EQ(title_similarity("Ёлка, Hello!", "елка hello"), 1.0);
  EXPECT_DOUBLE_EQ(title_similarity("", "x"), 0.0);
  EXPECT_DOUBLE_EQ(title_similarity("!!", "x"), 0.0);
  // Three edits over the longer length of 7 give about 0.571.
  EXPECT_DOUBLE_EQ(title_similarity("kitten", "sitting"), 1.0 - 3.0 / 7.0);
  // Every word of the shorter text is in the longer one.
  EXPECT_DOUBLE_EQ(title_similarity("Love Story", "Love Story Extended Version Edit"), 0.9);
  // With a compact key under four characters the word rule is not used.
  EXPECT_DOUBLE_EQ(title_similarity("abc", "abc def"), 1.0 - 3.0 / 6.0);
  // Distances count characters, not bytes.
  EXPECT_DOUBLE_EQ(title_similarity("привет", "привёт"), 1.0);
  EXPECT_DOUBLE_EQ(title_similarity("мир", "мор"), 1.0 - 1.0 / 3.0);
}

TEST(ArtistNameParts, Table) {
  EXPECT_EQ(artist_name_parts("Artist feat. Second (prod. by Maker)"),
            (std::vector<std::string>{"artist", "second"}));
  // The "and" inside a word must not split the name.
  EXPECT_EQ(artist_name_parts("Sandman"), (std::vector<std::string>{"sandman"}));
  // Each separator is covered once, and the last part shows ё folded to е.
  EXPECT_EQ(artist_name_parts("A & B, C / D; E x F и Ё"),
            (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "е"}));
  EXPECT_EQ(artist_name_parts("Simon and Garfunkel - Topic"),
            (std::vector<std::string>{"simon", "garfunkel"}));
  EXPECT_TRUE(artist_name_parts(" , & ").empty());
}

TEST(StripDashSuffix, Table) {
  EXPECT_EQ(strip_dash_suffix("Song - Remix"), "Song");
  EXPECT_EQ(strip_dash_suffix("Song - Other"), "Song - Other");
  // A one-letter title is too short to stand alone, so the suffix stays.
  EXPECT_EQ(strip_dash_suffix("A - Remix"), "A - Remix");
  // Suffixes are removed repeatedly, and en and em dashes count like a hyphen.
  EXPECT_EQ(strip_dash_suffix("Song \u2013 Live \u2014 Acoustic"), "Song");
}
