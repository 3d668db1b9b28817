/*
 * Checks how LRC text becomes a list of timed lines, by comparing whole parsed lists with expected
 * ones. Most cases go through one helper that calls parse_synced_lyrics, with the hour reading of
 * three-part tags off unless asked for. The cases cover the steps that interact: tags are read, an
 * offset shifts them, near-simultaneous lines merge, and untimed lines are placed between timed
 * ones. Two tables at the end test the text cleaner and the time tag check on their own.
 */
#include "core/components/lyrics/lrc.h"

#include <gtest/gtest.h>

using namespace zevo::core;
using namespace zevo::core::lyrics;

namespace {

std::vector<LrcLine> parse(const std::string& text, bool hours = false) {
  return parse_synced_lyrics(text, hours);
}

// Four timed lines make a text eligible for interpolation.
const std::string kFrame = "[00:01.00]a\n[00:02.00]b\n[00:03.00]c\n";

}  // namespace

TEST(ParseSyncedLyrics, HeadersAndSeveralTags) {
  EXPECT_EQ(parse("[ti:Song]\n[ar:Band]\n[00:12.00]Hello"),
            (std::vector<LrcLine>{{12.0, "Hello"}}));
  EXPECT_EQ(parse("[00:12.00][00:45.50]La la"),
            (std::vector<LrcLine>{{12.0, "La la"}, {45.5, "La la"}}));
  EXPECT_EQ(parse("[length: 3:20]\n[TOOL:x]\n[00:01.00]x"), (std::vector<LrcLine>{{1.0, "x"}}));
}

TEST(ParseSyncedLyrics, Offset) {
  // The offset counts for the whole text, even for lines above it: 1.0 s plus 500 ms gives 1.5 s.
  EXPECT_EQ(parse("[00:01.00]a\n[offset:+500]"), (std::vector<LrcLine>{{1.5, "a"}}));
  // A shifted time never goes below zero: 0.4 - 1.0 would be -0.6 and becomes 0.0, while 5.0
  // becomes 4.0.
  EXPECT_EQ(parse("[offset:-1000ms]\n[00:00.40]a\n[00:05.00]b"),
            (std::vector<LrcLine>{{0.0, "a"}, {4.0, "b"}}));
  // Offsets are limited to 15 s either way. 99999 ms gives 1 + 15 = 16 here, and -inf gives 20 -
  // 15 = 5 below, whereas nan is ignored.
  EXPECT_EQ(parse("[offset: 99999]\n[00:01.00]a"), (std::vector<LrcLine>{{16.0, "a"}}));
  EXPECT_EQ(parse("[offset:200msms]\n[00:01.00]a"), (std::vector<LrcLine>{{1.2, "a"}}));
  EXPECT_EQ(parse("[offset:-inf]\n[00:20.00]a"), (std::vector<LrcLine>{{5.0, "a"}}));
  EXPECT_EQ(parse("[offset:nan]\n[00:01.00]a"), (std::vector<LrcLine>{{1.0, "a"}}));
  // An offset that does not read leaves the offset as it was.
  EXPECT_EQ(parse("[offset:100]\n[offset:soon]\n[00:01.00]a"), (std::vector<LrcLine>{{1.1, "a"}}));
}

TEST(ParseSyncedLyrics, MergesLinesThatStartTogether) {
  EXPECT_EQ(parse("[00:05.00]\n[00:05.03]words"), (std::vector<LrcLine>{{5.0, "words"}}));
  EXPECT_EQ(parse("[00:10.00]Hello\n[00:10.03]Привет"),
            (std::vector<LrcLine>{{10.0, "Hello\nПривет"}}));
  // Texts that differ only in case count as the same, so the second is dropped instead of being
  // added as another row.
  EXPECT_EQ(parse("[00:10.00]Hello\n[00:10.03]HELLO"), (std::vector<LrcLine>{{10.0, "Hello"}}));
  EXPECT_EQ(parse("[00:10.00]Hello\n[00:10.05]Привет"),
            (std::vector<LrcLine>{{10.0, "Hello"}, {10.05, "Привет"}}));
  // A chain 30 ms apart merges only within 40 ms of the group's first line.
  EXPECT_EQ(parse("[00:10.00]a\n[00:10.03]b\n[00:10.06]c"),
            (std::vector<LrcLine>{{10.0, "a\nb"}, {10.06, "c"}}));
  EXPECT_EQ(parse("[00:05.00]\n[00:05.00]"), (std::vector<LrcLine>{{5.0, ""}}));
}

TEST(ParseSyncedLyrics, InlineTimingsAndBrackets) {
  EXPECT_EQ(parse("[00:10.00]<00:10.00>Hel<00:10.40>lo world"),
            (std::vector<LrcLine>{{10.0, "Hello world"}}));
  EXPECT_EQ(parse("[00:10.00]Hi [chorus]"), (std::vector<LrcLine>{{10.0, "Hi [chorus]"}}));
  EXPECT_EQ(parse("[Chorus]\n[00:01.00]x"), (std::vector<LrcLine>{{1.0, "x"}}));
}

TEST(ParseSyncedLyrics, UntimedLinesBetweenTimedOnes) {
  // A single untimed line lands in the middle of its gap: 10 + (14 - 10) / 2 = 12.
  EXPECT_EQ(
      parse(kFrame + "[00:10.00]d\nmid\n[00:14.00]e"),
      (std::vector<LrcLine>{{1, "a"}, {2, "b"}, {3, "c"}, {10, "d"}, {12, "mid"}, {14, "e"}}));
  auto two = parse(kFrame + "[00:10.00]d\nm1\nm2\n[00:14.00]e");
  ASSERT_EQ(two.size(), 7u);
  // Two untimed lines split the 4 s gap into three parts, 10 + 4/3 and 10 + 8/3, rounded to
  // hundredths.
  EXPECT_DOUBLE_EQ(two[4].time_sec, 11.33);
  EXPECT_DOUBLE_EQ(two[5].time_sec, 12.67);
  auto close = parse(kFrame + "[00:10.00]d\nm1\nm2\n[00:10.02]e");
  ASSERT_EQ(close.size(), 6u);  // e merges into d (20 ms apart)
  EXPECT_EQ(close[3], (LrcLine{10.0, "d\ne"}));
  // A 20 ms gap is too small to share out, so the lines follow the first one in steps of 0.25 s,
  // even past the time of the next timed line.
  EXPECT_DOUBLE_EQ(close[4].time_sec, 10.25);
  EXPECT_DOUBLE_EQ(close[5].time_sec, 10.5);
  // Before the first, after the last, or with fewer than four timed lines: dropped.
  EXPECT_EQ(parse("intro\n" + kFrame + "[00:04.00]d\noutro").size(), 4u);
  EXPECT_EQ(parse("[00:01.00]a\nx\n[00:02.00]b\n[00:03.00]c").size(), 3u);
}

TEST(ParseSyncedLyrics, CreditsBomCrLfAndHours) {
  EXPECT_EQ(parse("作词 : 某人\n[00:01.00]x"), (std::vector<LrcLine>{{1.0, "x"}}));
  EXPECT_EQ(parse("[00:00.50]作词 : 某人\n[00:01.00]x"), (std::vector<LrcLine>{{1.0, "x"}}));
  EXPECT_EQ(parse("\xEF\xBB\xBF[00:01.00]x\r\n[00:02.00]y\r\n"),
            (std::vector<LrcLine>{{1.0, "x"}, {2.0, "y"}}));
  // With hours on, the tag means 3600 + 120 + 3 = 3723 s. With hours off, the same tag is minutes,
  // seconds and hundredths: 60 + 2 + 0.03.
  EXPECT_EQ(parse("[1:02:03]x", true), (std::vector<LrcLine>{{3723.0, "x"}}));
  EXPECT_EQ(parse("[1:02:03]x", false), (std::vector<LrcLine>{{62.03, "x"}}));
  EXPECT_TRUE(parse("[abc]Text").empty());  // a bracket pair over the whole line
  // The brackets cover only part of this line, so it is kept as text. As the fifth line it sits
  // halfway between 4 and 5 s.
  EXPECT_EQ(parse(kFrame + "[00:04.00]d\n[abc]Text here\n[00:05.00]e")[4],
            (LrcLine{4.5, "[abc]Text here"}));
}

TEST(ParseSyncedLyrics, EmptyAndUnreadable) {
  EXPECT_TRUE(parse("").empty());
  EXPECT_TRUE(parse("\n\n  \n").empty());
  EXPECT_TRUE(parse("just words").empty());
  // The minute count is far out of range, so the tag is not read and no timed line remains.
  EXPECT_TRUE(parse("[99999999999999999999:00]x").empty());
}

TEST(CleanLyricText, Table) {
  // A lone note sign is cleaned to an empty text, but two of them stay.
  EXPECT_EQ(clean_lyric_text("♪"), "");
  EXPECT_EQ(clean_lyric_text("♪ ♪"), "♪ ♪");
  EXPECT_EQ(clean_lyric_text("  a\tb  "), "a b");
  // Removing a time tag can join the text around it, as here, or leave two spaces that shrink to
  // one, as in the next case.
  EXPECT_EQ(clean_lyric_text("[x<00:01.00>y]"), "[xy]");
  EXPECT_EQ(clean_lyric_text("a [00:01.00] b"), "a b");
  EXPECT_EQ(clean_lyric_text("<b>bold</b>"), "<b>bold</b>");
}

// Outer spaces and a comma before the fraction are accepted. Two parts joined by a dot are not a
// tag, while three parts are.
TEST(IsTimeTag, Table) {
  EXPECT_FALSE(is_time_tag("1:2"));
  EXPECT_FALSE(is_time_tag("12.34"));
  EXPECT_FALSE(is_time_tag("00:12a"));
  EXPECT_FALSE(is_time_tag(" x0:00"));
  EXPECT_FALSE(is_time_tag("000000000000:00"));  // 15 bytes
  EXPECT_TRUE(is_time_tag("00:12.34"));
  EXPECT_TRUE(is_time_tag(" 00:12,34 "));
  EXPECT_TRUE(is_time_tag("01.02.03"));
}
