// The lyrics value: its JSON form, the merging of close lines, the fitting
// to the played duration, source names and the timing grids.
#include "ui/lyrics/lyrics_values.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ui/base/i18n/translate.h"

namespace zevo::ui {
namespace {

using Lines = std::vector<core::LrcLine>;
using nlohmann::json;

// A provider that is blank or "none" in any case counts as missing, and source is read in its
// place. In the second case both are rejected, so nothing is left; in the third the name is
// trimmed.
TEST(LyricsResultJson, SourceFallbackDefaultsAndWrongTypes) {
  struct Case {
    const char* text;
    std::optional<std::string> source;
  } cases[] = {
      {R"({"provider":"NONE","source":"LRCLIB"})", "LRCLIB"},
      {R"({"provider":" ","source":"none"})", std::nullopt},
      {R"({"provider":" musixmatch "})", "musixmatch"},
      {R"({})", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LyricsResult::fromJson(json::parse(c.text)).source, c.source) << c.text;

  // Reading is lenient here: a duration of 0 means unknown, and the string "true" is not a bool,
  // so instrumental stays false. Inside synced the bare number is skipped, a null time becomes 0
  // and a missing text becomes empty.
  const LyricsResult r = LyricsResult::fromJson(json::parse(
      R"({"duration":0,"speedScaled":true,"instrumental":"true","synced":[1,{"time_sec":null},{"text":"x"}]})"));
  EXPECT_FALSE(r.duration);
  EXPECT_TRUE(r.speedScaled);
  EXPECT_FALSE(r.instrumental);
  EXPECT_EQ(r.synced, (Lines{{0, ""}, {0, "x"}}));

  // These wrong types throw instead of falling back to a default. A number written as a string is
  // not converted, neither for the duration nor for a line's time.
  for (const char* bad : {R"({"synced":{}})", R"({"plain":3})", R"({"duration":"3"})",
                          R"({"synced":[{"time_sec":"1"}]})", R"({"provider":1})"})
    EXPECT_THROW(LyricsResult::fromJson(json::parse(bad)), std::invalid_argument) << bad;
}

TEST(LyricsResultJson, WrittenInOrderAndReadBack) {
  LyricsResult r{"a\nb", {{1.5, "a"}, {3, "b"}}, false, 201.0, std::string("netease"), true, true};
  const std::string text = r.toJson().dump();
  // The comparison is on the exact text, so reordering or renaming a key fails here even if
  // reading still works. The source member is written under "provider", and speed_scaled is the
  // written spelling of the speedScaled key read in the test above.
  EXPECT_EQ(
      text,
      R"({"plain":"a\nb","synced":[{"time_sec":1.5,"text":"a"},{"time_sec":3.0,"text":"b"}],)"
      R"("instrumental":false,"duration":201.0,"provider":"netease","speed_scaled":true,"aligned":true})");
  EXPECT_EQ(LyricsResult::fromJson(json::parse(text)), r);
}

TEST(LyricsResultEmptiness, InstrumentalCountsSpacesDoNot) {
  EXPECT_FALSE((LyricsResult{"", {}, true}).isEmpty());
  EXPECT_TRUE((LyricsResult{" \n\t ", {}, false}).isEmpty());
  // One timed line is enough here even with empty text, whereas hasLyricsToShow refuses synced
  // lines that are all blank.
  EXPECT_FALSE((LyricsResult{"", {{1, ""}}, false}).isEmpty());
}

TEST(NormalizeSyncedLines, MergesWithin40MsOfTheKeptLine) {
  struct Case {
    const char* name;
    Lines in, out;
  } cases[] = {
      {"case-only difference merges", {{1.0, "Hello"}, {1.03, "HELLO"}}, {{1.0, "Hello"}}},
      {"a second part is appended",
       {{1.0, "Hello"}, {1.03, "hello\nПривет"}},
       {{1.0, "Hello\nПривет"}}},
      {"merged line keeps the earlier time",
       {{0, "a"}, {0.03, "b"}, {0.06, "c"}},
       {{0, "a\nb"}, {0.06, "c"}}},
      {"an empty line stops merging",
       {{1.0, "a"}, {1.01, ""}, {1.02, "b"}},
       {{1.0, "a"}, {1.01, ""}, {1.02, "b"}}},
      {"sorted stably", {{2, "b"}, {1, " a "}}, {{1, "a"}, {2, "b"}}},
      {"one line is left as it is", {{1, "  spaced  "}}, {{1, "  spaced  "}}},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizeSyncedLines(c.in), c.out) << c.name;
}

TEST(LyricsTiming, GridsClampsAndNeutralValues) {
  // Each input goes through both functions. 1.03 becomes tempo 1.05 but offset 1.0, as the offset
  // grid is coarser; 3 and -0.2 hit the tempo limits 1.8 and 0.5, and -12 stops at offset -10. NaN
  // gives the neutral values 1.0 and 0.
  struct Case {
    double in, tempo, offset;
  } cases[] = {
      {1.024, 1.0, 1.0}, {1.03, 1.05, 1.0},      {3, 1.8, 3}, {-0.2, 0.5, 0}, {0.3, 0.5, 0.5},
      {-12, 0.5, -10},   {std::nan(""), 1.0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(normalizeLyricsTempo(c.in), c.tempo) << c.in;
    EXPECT_DOUBLE_EQ(normalizeLyricsOffset(c.in), c.offset) << c.in;
  }
}

TEST(LyricsSourceName, AliasesUnknownAndNone) {
  // The language is global state and the name of a local file is translated, so it is set before
  // the checks and left at "ru" afterwards.
  i18n::uiLanguage().set("en");
  EXPECT_EQ(lyricsSourceName(std::string("  MXM ")), "Musixmatch");
  EXPECT_EQ(lyricsSourceName(std::string("163")), "NetEase");
  // An unknown name is trimmed but keeps its own spelling.
  EXPECT_EQ(lyricsSourceName(std::string(" MyLyrics ")), "MyLyrics");
  EXPECT_EQ(lyricsSourceName(std::string("None")), std::nullopt);
  EXPECT_EQ(lyricsSourceName(std::string("  ")), std::nullopt);
  EXPECT_EQ(lyricsSourceName(std::string("lrc")), ".lrc file");
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(lyricsSourceName(std::string("local")), "Файл .lrc");
}

core::Track track(std::string title, double duration) {
  return core::Track{"youtube", "x", std::move(title), "Artist", std::nullopt, duration, ""};
}

TEST(ScaleLyricsToDuration, SpeedVersionsMismatchesAndSettledResults) {
  const Lines lines{{10, "a"}, {100, "b"}, {190, "c"}};
  LyricsResult base{"", lines, false};

  // A factor in the title rescales every line by its inverse.
  LyricsResult sped = scaleLyricsToDuration(base, track("Song (sped up 1.25x)", 160));
  EXPECT_TRUE(sped.speedScaled);
  EXPECT_TRUE(sped.aligned);
  // 10 / 1.25 = 8, 100 / 1.25 = 80 and 190 / 1.25 = 152, all within the 160 s track.
  EXPECT_EQ(sped.synced, (Lines{{8, "a"}, {80, "b"}, {152, "c"}}));

  // Not a speed version, 10 s shorter: the lines go, the text is rebuilt.
  LyricsResult own = base;
  own.duration = 210;
  LyricsResult shorter = scaleLyricsToDuration(own, track("Song", 200));
  EXPECT_TRUE(shorter.synced.empty());
  // The plain text was empty, so it is joined from the synced lines before they are dropped.
  EXPECT_EQ(shorter.plain, "a\nb\nc");
  EXPECT_FALSE(shorter.aligned);

  // A track longer than the lyrics is treated more mildly than a shorter one: 30 s and 40 s extra
  // keep the lines, 41 s extra drops them.
  own.duration = 200;
  EXPECT_TRUE(scaleLyricsToDuration(own, track("Song", 230)).aligned);
  EXPECT_FALSE(scaleLyricsToDuration(own, track("Song", 230)).synced.empty());
  EXPECT_TRUE(scaleLyricsToDuration(own, track("Song", 241)).synced.empty());
  EXPECT_TRUE(scaleLyricsToDuration(own, track("Song", 240)).aligned) << "40 s keeps the timing";
  own.duration = 200;
  EXPECT_TRUE(scaleLyricsToDuration(own, track("Song (slowed)", 230)).speedScaled)
      << "a slowed version inside its window is rescaled";

  // Either flag alone marks a finished result, which comes back unchanged although the title and
  // the 100 s would call for scaling. This keeps lines from being scaled twice.
  LyricsResult settled = base;
  settled.aligned = true;
  EXPECT_EQ(scaleLyricsToDuration(settled, track("Song (sped up)", 100)), settled);
  settled.aligned = false;
  settled.speedScaled = true;
  EXPECT_EQ(scaleLyricsToDuration(settled, track("Song (sped up)", 100)), settled);
}

TEST(LyricsFromEngine, NormalisedAlignedLrclib) {
  // The engine's lines arrive out of order to show that they are normalised. With aligned set, a
  // later scaleLyricsToDuration leaves them alone.
  core::Lyrics l{"p", {{2, "b"}, {1, "a"}}, false};
  LyricsResult r = lyricsFromEngine(l);
  EXPECT_EQ(r.source, "lrclib");
  EXPECT_TRUE(r.aligned);
  EXPECT_EQ(r.synced, (Lines{{1, "a"}, {2, "b"}}));
}

}  // namespace
}  // namespace zevo::ui
