// The LRC parser on the texts that go wrong: tag forms, offset and length,
// meta and credit lines, word timing, interpolated untimed lines; and the
// .lrc files looked for beside a track.
#include "ui/lyrics/lrc_parser.h"

#include <gtest/gtest.h>

namespace zevo::ui {
namespace {

using Lines = std::vector<core::LrcLine>;

// With three colon-separated numbers the last is ambiguous. "00:12:34" is 12.34 s in a 200 s
// track, but 12 * 60 + 34 = 754 s when the track lasts 3600 s and can hold it. Without a duration
// the last number is a fraction read by its digits, so ":5" and ":500" both give half a second. A
// decimal part settles it as hours: 3600 + 120 + 3.5 = 3723.5.
TEST(ParseLrcTime, TagForms) {
  struct Case {
    const char* tag;
    std::optional<double> duration;
    std::optional<double> seconds;
  } cases[] = {
      {"00:12.34", {}, 12.34},       {"00:12:34", 200.0, 12.34}, {"00:12:34", 3600.0, 754},
      {"00.12.34", {}, 12.34},       {"1:02", {}, 62},           {"-1:00", {}, std::nullopt},
      {"01:02:03.5", {}, 3723.5},    {"00:01,5", {}, 1.5},       {"00:01:5", {}, 1.5},
      {"00:01:500", {}, 1.5},        {"ar:x", {}, std::nullopt}, {"", {}, std::nullopt},
      {"1:2:3:4", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    auto t = parseLrcTime(c.tag, c.duration);
    // Stops the test on a mismatch, so the expected value is present wherever the parsed one is.
    ASSERT_EQ(t.has_value(), c.seconds.has_value()) << c.tag;
    if (t) {
      EXPECT_NEAR(*t, *c.seconds, 1e-9) << c.tag;
    }
  }
}

// Offsets are in milliseconds and are subtracted: +500 turns 10.00 into 9.5, and 0.20 into -0.3,
// which is raised to 0. The clamped case moves 20 to 5, so at most 15 s are taken off, and the tag
// works although it comes after the line.
TEST(ParseLrc, LinesOffsetLengthAndCleaning) {
  struct Case {
    const char* name;
    const char* text;
    // Untimed lines share the gap between their timed neighbours evenly: u1 and u2 between 10 and
    // 13 get 11 and 12. After the last timed line there is no gap to share, and "last" lands one
    // second later, at 101.
    Lines lines;
  } cases[] = {
      {"one tag", "[00:12.34] Hello", {{12.34, "Hello"}}},
      {"two tags", "[00:12.34][00:45.00]Hi", {{12.34, "Hi"}, {45, "Hi"}}},
      {"offset moves lines earlier, never below 0",
       "[offset:+500]\n[00:00.20]a\n[00:10.00]b",
       {{0, "a"}, {9.5, "b"}}},
      {"offset is clamped", "[00:20.00]a\n[offset:99999]", {{5, "a"}}},
      {"word timing removed", "[00:10.00]Hel<00:10.50>lo <00:11.00>world", {{10, "Hello world"}}},
      {"unknown tag line skipped, text with a bad tag kept untimed",
       "[-1:00]\n[00:01.00]a\n[00:02.00]b\n[00:03.00]c\n[-1:00] x\n[00:05.00]d",
       {{1, "a"}, {2, "b"}, {3, "c"}, {4, "[-1:00] x"}, {5, "d"}}},
      {"credits at the top dropped, later kept",
       "[00:00.00]作词：Someone\n[00:01.00]1\n[00:02.00]2\n[00:03.00]3\n[00:04.00]4\n[00:05.00]5\n["
       "00:06.00]6\n["
       "00:07.00]7\n[00:08.00]作曲：Late",
       {{1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "5"}, {6, "6"}, {7, "7"}, {8, "作曲：Late"}}},
      {"untimed lines interpolated with more than 3 tags",
       "[00:01.00]x\n[00:02.00]y\n[00:10.00]a\nu1\nu2\n[00:13.00]b\n[01:40.00]z\nlast",
       {{1, "x"},
        {2, "y"},
        {10, "a"},
        {11, "u1"},
        {12, "u2"},
        {13, "b"},
        {100, "z"},
        {101, "last"}}},
      {"untimed lines dropped with 3 tags",
       "[00:01.00]a\nu\n[00:02.00]b\n[00:03.00]c",
       {{1, "a"}, {2, "b"}, {3, "c"}}},
  };
  for (const Case& c : cases) {
    auto r = parseLrc(c.text);
    ASSERT_TRUE(r) << c.name;
    // The sizes must agree before the loop indexes both lists.
    ASSERT_EQ(r->synced.size(), c.lines.size()) << c.name;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_NEAR(r->synced[i].time_sec, c.lines[i].time_sec, 1e-9) << c.name << " line " << i;
      EXPECT_EQ(r->synced[i].text, c.lines[i].text) << c.name << " line " << i;
    }
    EXPECT_EQ(r->source, "local");
    EXPECT_FALSE(r->aligned);
  }
}

// A text gives no result when nothing readable remains: only meta and credit lines, tags whose
// text is blank once word timing is removed, or a byte order mark with white space. The plain case
// breaks lines at both CRLF and a lone CR, and the length tag becomes 3 * 60 + 25.5 = 205.5 s
// without showing up in the text.
TEST(ParseLrc, NothingUsablePlainTextAndLength) {
  EXPECT_FALSE(parseLrc("[ar:Someone]\n[ti:Song]\n\n作词：x\n"));
  EXPECT_FALSE(parseLrc("[00:01.00]\n[00:02.00]<00:02.10>"));
  EXPECT_FALSE(parseLrc("\xEF\xBB\xBF \r\n "));
  auto plain = parseLrc("[length: 3:25.5]\r\nfirst\rsecond");
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->synced.empty());
  EXPECT_EQ(plain->plain, "first\nsecond");
  EXPECT_DOUBLE_EQ(*plain->duration, 205.5);
}

// Only a dot inside the file name starts an extension: the one in the folder "a.b" is ignored, and
// the leading dot of ".hidden" belongs to the name, so the suffix is appended. A path that already
// ends in .LRC is returned alone.
TEST(LrcPaths, BesideTheAudioFile) {
  EXPECT_EQ(lrcPathsFor("/music/a.b/song.mp3"),
            (std::vector<std::string>{"/music/a.b/song.lrc", "/music/a.b/song.LRC"}));
  EXPECT_EQ(lrcPathsFor("/music/.hidden"),
            (std::vector<std::string>{"/music/.hidden.lrc", "/music/.hidden.LRC"}));
  EXPECT_EQ(lrcPathsFor("/music/x.LRC"), (std::vector<std::string>{"/music/x.LRC"}));
}

// A local track yields its id first, then its file URI with %20 decoded to a space. The YouTube id
// is not taken for a path.
TEST(LocalLyricsPaths, LocalIdsFileUrisNoWebAddresses) {
  core::Track yt{
      "youtube", "dQw4w9WgXcQ", "T", "A", std::nullopt, 1, "http://127.0.0.1:4000/stream/1"};
  EXPECT_TRUE(localLyricsPaths(yt).empty());
  core::Track local{"local", "/m/a.mp3", "T", "A", std::nullopt, 1, "file:///m/a%20b.mp3"};
  EXPECT_EQ(localLyricsPaths(local), (std::vector<std::string>{"/m/a.mp3", "/m/a b.mp3"}));
}

}  // namespace
}  // namespace zevo::ui
