// The rules both lyrics views share: the current line, seek targets, line
// states, chip labels, the timing steps and the options menu's entries.
#include <gtest/gtest.h>

#include <cmath>

#include "ui/base/i18n/translate.h"
#include "ui/lyrics/lyrics_timing_rules.h"

namespace zevo::ui {
namespace {

using Lines = std::vector<core::LrcLine>;

TEST(SyncedLineIndexAt, BinarySearchWithLeadOffsetAndTempo) {
  const Lines lines{{10.0, "a"}, {10.02, "b"}, {12.0, "c"}, {20.0, "d"}};
  struct Case {
    double position, lead, offset, tempo;
    int expected;
  } cases[] = {
      {10.5, 0, 0, 1, 1},  {9.9, 0, 0, 1, -1}, {9.8, 0.22, 0, 1, 1}, {12.5, 0, 1, 1, 1},
      {10, 0, 0, 1.25, 2}, {100, 0, 0, 1, 3},  {0, 0, 0, 1, -1},     {std::nan(""), 0, 0, 1, -1},
      {16, 0, 0, 5.0, 3},  // tempo clamped to 1.8: 28.8
  };
  // A position before the first line and a NaN position both give -1, the value for "no current
  // line"; past the end the last line stays current.
  for (const Case& c : cases)
    EXPECT_EQ(syncedLineIndexAt(lines, c.position, c.lead, c.offset, c.tempo), c.expected)
        << c.position;
  EXPECT_EQ(syncedLineIndexAt({}, 5, 0, 0, 1), -1);
}

TEST(LyricLineState, LinesWithin40MsLightUpTogether) {
  const Lines lines{{10.0, "a"}, {10.02, "b"}, {12.0, "c"}};
  using S = LyricLineState;
  EXPECT_EQ(lyricLineState(lines, 1, 0), S::active);
  EXPECT_EQ(lyricLineState(lines, 1, 1), S::active);
  EXPECT_EQ(lyricLineState(lines, 1, 2), S::upcoming);
  EXPECT_EQ(lyricLineState(lines, 2, 0), S::past);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lyricLineState(lines, -1, i), S::upcoming);
}

// The inverse of the lookup above: line time ÷ tempo + offset, so 30 ÷ 1.25 + 1 = 25. A sum below
// zero, here 1 − 5 = −4, becomes 0 because it is used as a seek target.
TEST(LineTimeToPosition, TempoThenOffsetNeverNegative) {
  EXPECT_DOUBLE_EQ(lineTimeToPosition(30, 1.0, 1.25), 25.0);
  EXPECT_DOUBLE_EQ(lineTimeToPosition(1, -5, 1), 0);
  EXPECT_DOUBLE_EQ(lineTimeToPosition(9, 0, 0.1), 18);  // tempo clamped to 0.5
}

// Each part is trimmed and empty parts are dropped, so the double line break leaves no gap between
// "a" and "b".
TEST(LyricLineParts, NoteForBlankPartsOtherwise) {
  EXPECT_EQ(lyricLineParts("  "), (std::vector<std::string>{"♪"}));
  EXPECT_EQ(lyricLineParts(" a \n\n b "), (std::vector<std::string>{"a", "b"}));
}

// The offset label follows the interface language in its decimal mark and unit and uses U+2212 as
// its minus, while the tempo label keeps the dot in Russian too. Values that would read as no
// change, 0.04 s or a tempo of 1.0005, give no label.
TEST(ChipLabels, SignDecimalsAndLanguage) {
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(lyricsOffsetLabel(0.5), "+0,5 с");
  EXPECT_EQ(lyricsOffsetLabel(-1), "\u22121,0 с");
  EXPECT_EQ(lyricsOffsetLabel(0.04), std::nullopt);
  i18n::uiLanguage().set("en");
  EXPECT_EQ(lyricsOffsetLabel(0.5), "+0.5 s");
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(lyricsTempoLabel(1.05), "1.05×");
  EXPECT_EQ(lyricsTempoLabel(0.95), "0.95×");
  EXPECT_EQ(lyricsTempoLabel(1.0005), std::nullopt);
}

TEST(TimingSteps, GridAndBounds) {
  // A step lands on a multiple of the step size: 0.2 + 0.5 = 0.7 becomes 0.5. At a bound, ±10 s or
  // the tempo's 1.8, a further step returns nullopt, which lets the caller tell "no change
  // possible" from a new value.
  EXPECT_EQ(steppedLyricsOffset(9.5, 0.5), 10.0);
  EXPECT_EQ(steppedLyricsOffset(10.0, 0.5), std::nullopt);
  EXPECT_EQ(steppedLyricsOffset(-10.0, -0.5), std::nullopt);
  EXPECT_EQ(steppedLyricsOffset(0.2, 0.5), 0.5);
  EXPECT_EQ(steppedLyricsTempo(1.8, 0.05), std::nullopt);
  EXPECT_NEAR(*steppedLyricsTempo(1.0, 0.05), 1.05, 1e-12);
}

TEST(LyricsMenu, EntriesAndEnablingByOffsetTempoAndState) {
  using A = LyricsMenuAction;
  const LyricsResult synced{"x", {{1, "x"}}, false};
  // Returns null for an absent entry. The two reset entries exist only when there is something to
  // reset, so they are checked for presence; the others are dereferenced because they stay in the
  // menu and are merely disabled.
  auto find = [](const std::vector<LyricsMenuEntry>& es, A a) -> const LyricsMenuEntry* {
    for (const auto& e : es)
      if (e.action == a) return &e;
    return nullptr;
  };
  struct Case {
    double offset, tempo;
    bool earlier, later, reset, slower, faster, tempoReset;
  } cases[] = {
      {0, 1, true, true, false, true, true, false},
      {10, 1, true, false, true, true, true, false},
      {-10, 1, false, true, true, true, true, false},
      {-0.5, 1.8, true, true, true, true, false, true},
      {0, 0.5, true, true, false, false, true, true},
  };
  for (const Case& c : cases) {
    auto es = lyricsMenuEntries(synced, "T", c.offset, c.tempo, false);
    EXPECT_EQ(find(es, A::earlier)->enabled, c.earlier);
    EXPECT_EQ(find(es, A::later)->enabled, c.later);
    EXPECT_EQ(find(es, A::reset) != nullptr, c.reset);
    EXPECT_EQ(find(es, A::tempoSlower)->enabled, c.slower);
    EXPECT_EQ(find(es, A::tempoFaster)->enabled, c.faster);
    EXPECT_EQ(find(es, A::tempoReset) != nullptr, c.tempoReset);
    EXPECT_TRUE(find(es, A::cycle)->enabled);
  }
  // Without synced lines: the header, a divider and "Другой текст" only.
  auto plain = lyricsMenuEntries(LyricsResult{"x"}, "T", 0, 1, true);
  // Asserted, not expected, since the checks below index into the list.
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[0].kind, LyricsMenuEntry::Kind::header);
  EXPECT_FALSE(plain[2].enabled) << "disabled while refreshing";
  EXPECT_EQ(lyricsMenuEntries(std::nullopt, "T", 0, 1, false).size(), 3u);
}

}  // namespace
}  // namespace zevo::ui
