#include "core/components/lyrics/text.h"

#include <gtest/gtest.h>

using namespace zevo::core::lyrics;

TEST(Text, AlnumCount) {
  EXPECT_EQ(alnum_count(" ,.!? -"), 0u);
  EXPECT_EQ(alnum_count("ёж"), 2u);
  EXPECT_EQ(alnum_count("a1ª²"), 4u);  // U+00AA and U+00B2 are the first non-ASCII ones
  EXPECT_EQ(alnum_count("©®±"), 0u);
  EXPECT_EQ(alnum_count("नमस्ते"), 5u);  // vowel signs are alphabetic, the virama is not
}

TEST(Text, YoToE) {
  EXPECT_EQ(yo_to_e("Ёлка"), "елка");
  EXPECT_EQ(yo_to_e("ЁЖИК ёж"), "еЖИК еж");
}

TEST(Text, LowercaseWithOffsets) {
  auto ab = lowercase_with_offsets("ÄB");
  EXPECT_EQ(ab.text, "äb");
  EXPECT_EQ(ab.table, (OffsetTable{{0, 0}, {2, 2}, {3, 3}}));
  auto dotted = lowercase_with_offsets("İa");
  EXPECT_EQ(dotted.text,
            "i\xCC\x87"
            "a");
  EXPECT_EQ(dotted.table, (OffsetTable{{0, 0}, {3, 2}, {4, 3}}));
  auto empty = lowercase_with_offsets("");
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.table, (OffsetTable{{0, 0}}));
  EXPECT_EQ(dotted.original_offset(3), 2u);
  EXPECT_EQ(dotted.original_offset(1), std::string_view::npos);
  // No context rule: a capital sigma maps to the ordinary small sigma.
  EXPECT_EQ(lowercase_with_offsets("ΟΣ").text, "οσ");
}

TEST(Text, MatchWords) {
  EXPECT_EQ(match_words("Rock-n-Roll don't"),
            (std::vector<std::string>{"rock", "n", "roll", "don", "t"}));
  EXPECT_EQ(match_words("ЁЖ"), (std::vector<std::string>{"еж"}));
  EXPECT_EQ(match_words("a a"), (std::vector<std::string>{"a", "a"}));
  EXPECT_TRUE(match_words("!!!").empty());
}

TEST(Text, CompactKey) {
  EXPECT_EQ(compact_key(" -- !! "), "");
  EXPECT_EQ(compact_key("Ёлка, Ёлка!"), compact_key("елка елка"));
  EXPECT_EQ(compact_key("Hello, World"), "helloworld");
  EXPECT_EQ(compact_key("ΟΔΟΣ"), "οδος");  // final sigma at the end of a word
  EXPECT_EQ(compact_key("ΣΑ"), "σα");
  EXPECT_EQ(compact_key("Cafe\xCC\x81"), "cafe");  // combining acute is dropped
}

TEST(Text, TrimUsesUnicodeWhiteSpace) {
  EXPECT_EQ(trim("\u3000\u00a0 a b\r\n\u2009"), "a b");
  EXPECT_EQ(trim_start("\u0085x "), "x ");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("\u200b"), "\u200b");  // zero-width space is not White_Space
}

TEST(Text, InvalidUtf8IsReadAsReplacement) {
  const std::string bad = "a\xFF\xC3";
  EXPECT_EQ(alnum_count(bad), 1u);
  EXPECT_EQ(utf8_length(bad), 3u);
  EXPECT_EQ(make_valid_utf8(bad), "a\uFFFD\uFFFD");
  EXPECT_EQ(compact_key("\xED\xA0\x80z"), "z");  // an encoded surrogate is no character
}
