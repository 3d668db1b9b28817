// The pure rules: resume positions, listen judgement bands, window sizes,
// gains and equaliser gains, artist keys, log redaction, snapshots.
#include "ui/player/player_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/player/playback_snapshot.h"
#include "ui/player/player_log.h"

namespace zevo::ui {
namespace {

// Rounds to whole microseconds, so sec(98.8) is exactly 98,800,000 and can be compared with
// EXPECT_EQ even where the double product falls just short of it.
Micros sec(double s) {
  return Micros(std::llround(s * 1e6));
}

// A resume at the very end is pulled back 1.2 s, so 100 of 100 gives 98.8. The 3 s track shows
// that short durations get no such limit: 2.5 stays although 3 - 1.2 is 1.8, and even 5 passes.
// Negative positions become 0, and an unknown duration leaves the position as it is.
TEST(PlayerRules, ClampResumePosition) {
  EXPECT_EQ(clampResumePosition(sec(100), sec(100)), sec(98.8));
  EXPECT_EQ(clampResumePosition(sec(2.5), sec(3)), sec(2.5));
  EXPECT_EQ(clampResumePosition(sec(5), sec(3)), sec(5));
  EXPECT_EQ(clampResumePosition(sec(-4), sec(100)), sec(0));
  EXPECT_EQ(clampResumePosition(sec(40), std::nullopt), sec(40));
  EXPECT_EQ(clampResumePosition(sec(40), sec(100)), sec(40));
}

struct OutcomeCase {
  bool ended, skip, wave;
  int64_t durationMs;
  double trackSeconds;
  int64_t listenedMs;
  const char* expected;  // "" for none
};

// After a skip the share heard decides: 100 of 200 s is "partial", 70 s gives no verdict and 20 s
// is "skip". Absolute time counts too, since 95 s of 600 s is only 16 % yet "partial". One second
// is a "skip" in wave mode and nothing outside it. A natural end has its own bar: 20 s of 200 s is
// still "skip", 40 s is "complete". With no duration at all, only the listened time is left to
// judge by.
TEST(PlayerRules, ListenOutcomeBands) {
  const OutcomeCase cases[] = {
      {true, false, false, 200000, 200, 200000, "complete"},
      {false, true, false, 200000, 200, 100000, "partial"},
      {false, true, false, 200000, 200, 70000, ""},
      {false, true, false, 200000, 200, 20000, "skip"},
      {false, true, false, 600000, 600, 95000, "partial"},
      {false, false, false, 0, 0, 130000, "complete"},
      {false, false, false, 0, 0, 100000, "partial"},
      {false, false, false, 0, 0, 10000, "skip"},
      {false, true, true, 200000, 200, 1000, "skip"},
      {false, true, false, 200000, 200, 1000, ""},
      {true, false, false, 200000, 200, 20000, "skip"},
      {true, false, false, 200000, 200, 40000, "complete"},
      {false, false, false, 0, 200, 180000, "complete"},  // track's own duration
  };
  for (const auto& c : cases) {
    auto got =
        judgeListenOutcome(c.ended, c.skip, c.wave, c.durationMs, c.trackSeconds, c.listenedMs);
    EXPECT_EQ(got.value_or(""), c.expected) << c.durationMs << " " << c.listenedMs;
  }
}

// Both thresholds are half the track within limits: 40 s needs 20 s. A natural end needs at least
// 5 s, so a 6 s track asks for 5 and not 3. Duration 0 means unknown and falls back to 15 s and
// 30,000 ms.
TEST(PlayerRules, ThresholdsAndWindow) {
  EXPECT_EQ(naturalEndNeedSeconds(40), 20);
  EXPECT_EQ(naturalEndNeedSeconds(6), 5);
  EXPECT_EQ(naturalEndNeedSeconds(0), 15);
  EXPECT_EQ(listenThresholdMs(40), 20000);
  EXPECT_EQ(listenThresholdMs(60), 30000);
  EXPECT_EQ(listenThresholdMs(0), 30000);
  struct W {
    int start, len, from, to;
  };
  // The window runs from 5 before the start to 25 after it, with `to` exclusive, cut to the list:
  // start 20 of 100 gives 15 to 45, start 2 gives 0 to 27, and start 20 of 40 stops at 40. An
  // empty list gives an empty window.
  for (auto w :
       {W{20, 100, 15, 45}, W{2, 100, 0, 27}, W{20, 40, 15, 40}, W{0, 30, 0, 25}, W{0, 0, 0, 0}}) {
    auto got = windowAround(w.start, w.len);
    EXPECT_EQ(got.from, w.from) << w.start << "/" << w.len;
    EXPECT_EQ(got.to, w.to) << w.start << "/" << w.len;
  }
}

TEST(PlayerRules, LoudnessGainAndAttenuation) {
  Track sc{"soundcloud", "1", "t", "a", {}, 100, "u"};
  Track yt{"youtube", "1", "t", "a", {}, 100, "u"};
  // With no measured gain the source decides: 0.7499 is 10^(-2.5/20), a cut of 2.5 dB for this
  // source, while the other one plays unchanged.
  EXPECT_NEAR(trackAttenuation(trackGainDb(true, &sc, std::nullopt)), 0.7499, 1e-4);
  EXPECT_EQ(trackAttenuation(trackGainDb(true, &yt, std::nullopt)), 1.0);
  // A measured gain is limited on both sides. +10 dB comes back as 6, and -12 dB attenuates only
  // as far as -8 dB, since 10^(-8/20) is 0.3981.
  EXPECT_EQ(trackGainDb(true, &yt, 10.0), 6.0);
  EXPECT_NEAR(trackAttenuation(trackGainDb(true, &yt, -12.0)), 0.3981, 1e-4);
  EXPECT_EQ(trackGainDb(false, &sc, -12.0), 0.0);
  EXPECT_EQ(trackGainDb(true, nullptr, -12.0), 0.0);
}

// A per-track override, keyed "source:id", wins over the general gains. The result has exactly the
// requested number of bands: missing ones are filled with 0, and NaN becomes 0 as well. Sanitizing
// limits each gain to 24 dB either way.
TEST(PlayerRules, EqualiserGains) {
  Track t{"youtube", "x", "", "", {}, 0, ""};
  std::vector<std::pair<std::string, std::vector<double>>> overrides = {{"youtube:x", {1, NAN}}};
  EXPECT_EQ(eqGainsForPlayer(3, overrides, &t, std::vector<double>{5, 5, 5}),
            (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(eqGainsForPlayer(3, {}, &t, std::vector<double>{5, 6}), (std::vector<double>{5, 6, 0}));
  EXPECT_EQ(eqGainsForPlayer(3, {}, nullptr, std::nullopt), (std::vector<double>{0, 0, 0}));
  EXPECT_TRUE(eqGainsForPlayer(0, {}, nullptr, std::nullopt).empty());
  EXPECT_EQ(sanitizeEqGains({30, NAN, -30, 3}), (std::vector<double>{24, 0, -24, 3}));
}

// The map is already full when k0 is stored again, which must neither grow it nor evict anything.
// That makes k1 the oldest, so "new" pushes out k1; without the refresh k0 would have gone.
TEST(PlayerRules, BoundedMapEvictsOldestAndRefreshes) {
  BoundedMap<double> m(500);
  for (int i = 0; i < 500; ++i) m.put("k" + std::to_string(i), i);
  m.put("k0", 0);  // re-stored: newest now
  m.put("new", 1);
  EXPECT_EQ(m.size(), 500u);
  EXPECT_NE(m.find("k0"), nullptr);
  EXPECT_EQ(m.find("k1"), nullptr);
  EXPECT_NE(m.find("new"), nullptr);
}

// The key is trimmed, lower-cased, has inner spaces collapsed and ends before "feat.", "&" or a
// comma, so a joint credit maps to its first artist. Ё is folded to е, so both spellings share one
// key.
TEST(PlayerRules, ArtistKey) {
  EXPECT_EQ(normalizeArtistKey("  Foo  Bar feat. Baz"), "foo bar");
  EXPECT_EQ(normalizeArtistKey("Ёлка"), "елка");
  EXPECT_EQ(normalizeArtistKey("A & B"), "a");
  EXPECT_EQ(normalizeArtistKey("X, Y"), "x");
  EXPECT_EQ(normalizeArtistKey(""), "");
}

TEST(PlayerLog, Redaction) {
  struct Case {
    const char* in;
    const char* out;
  };
  // An http or https address is replaced whole, but a trailing comma or closing bracket stays. In
  // other text only secret parameters go: the value ends at the next "&", names match in either
  // case, and the separator is written back as "?" even where it was "&". A line break pair
  // becomes one space.
  const Case cases[] = {
      {"GET https://host/a?b=1, done", "GET <url>, done"},
      {"auth Bearer abc.DEF-123 end", "auth Bearer <redacted> end"},
      {"ws wss://h/s?token=sec&x=1 up", "ws wss://h/s?<redacted>&x=1 up"},
      {"mxm ws/1.1/macro?q_track=a&usertoken=2501abc", "mxm ws/1.1/macro?q_track=a?<redacted>"},
      {"sig &sig=zz and ?KEY=v", "sig ?<redacted> and ?<redacted>"},
      {"line\r\none\ttwo", "line one two"},
      {"  padded  ", "padded"},
      {"(http://x.y/z) [https://a]", "(<url>) [<url>]"},
  };
  for (const auto& c : cases) EXPECT_EQ(redactLogLine(c.in), c.out) << c.in;
  // The limit is 140 characters, not bytes. Each "я" takes two bytes in UTF-8, so a cut by bytes
  // would keep only 70 of them or could split a letter.
  std::string longText(300, 'a');
  EXPECT_EQ(redactLogLine(longText), std::string(140, 'a') + "…");
  std::string cyr;
  for (int i = 0; i < 150; ++i) cyr += "я";
  std::string want;
  for (int i = 0; i < 140; ++i) want += "я";
  EXPECT_EQ(redactLogLine(cyr), want + "…");
}

// Of 30 messages m0 to m4 are dropped, leaving m5 in front, behind an eight-character time and a
// space. Minutes are not carried into hours: 6005 s is 100 min 5 s.
TEST(PlayerLog, KeepsTheLast25Lines) {
  PlayerLog log;
  for (int i = 0; i < 30; ++i) log.log("m" + std::to_string(i));
  ASSERT_EQ(log.lines().size(), 25u);
  EXPECT_TRUE(log.lines().front().ends_with(" m5"));
  EXPECT_EQ(log.lines().front().size(), std::string("00:00:00 m5").size());
  EXPECT_EQ(log.lines().front()[2], ':');
  EXPECT_EQ(formatLogTime(75, true), "01:15");
  EXPECT_EQ(formatLogTime(6005, true), "100:05");
  EXPECT_EQ(formatLogTime(0, false), "--:--");
}

// Ids equal queue positions, so the first id of a slice tells where it was cut.
std::vector<Track> numbered(int n) {
  std::vector<Track> q;
  for (int i = 0; i < n; ++i)
    q.push_back(
        Track{"youtube", "id" + std::to_string(i), "T" + std::to_string(i), "A", {}, 100, "u"});
  return q;
}

// A snapshot keeps 10 tracks before the current one and 40 after it: 50 gives id40 to id90, 51
// entries, and the index is rebased to 50 - 40 = 10. Near the start nothing is shifted: 3 keeps
// id0 to id43. An unknown loop name falls back to "off", a negative position to 0, and an empty
// queue yields no snapshot.
TEST(PlaybackSnapshot, SliceAroundTheCurrentItem) {
  auto q = numbered(100);
  auto text = encodePlaybackSnapshot(50, false, "all", 1234, q, true);
  auto snap = decodePlaybackSnapshot(text);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->entries.size(), 51u);
  EXPECT_EQ(snap->entries.front().id, "id40");
  EXPECT_EQ(snap->index, 10);
  EXPECT_EQ(snap->loop, "all");
  EXPECT_TRUE(snap->shuffle);
  EXPECT_EQ(snap->positionMs, 1234);
  snap = decodePlaybackSnapshot(encodePlaybackSnapshot(3, true, "weird", -5, q, false));
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->entries.size(), 44u);
  EXPECT_EQ(snap->index, 3);
  EXPECT_EQ(snap->loop, "off");
  EXPECT_EQ(snap->positionMs, 0);
  EXPECT_TRUE(snap->wave);
  EXPECT_FALSE(encodePlaybackSnapshot(0, false, "off", 0, {}, false));
}

// The text is compared exactly, so key order counts too. Empty artwork is written as null,
// durations are rounded to two decimals, and NaN, which JSON can't hold, becomes 0. The track's
// url is not written.
TEST(PlaybackSnapshot, WireFormat) {
  std::vector<Track> q = {Track{"youtube", "a", "T", "A", std::string(""), 212.3456, "u"},
                          Track{"local", "b", "T2", "A2", std::string("/art.png"), NAN, "u"}};
  EXPECT_EQ(*encodePlaybackSnapshot(0, false, "one", 5, q, false),
            R"({"v":1,"idx":0,"pos_ms":5,"wave":false,"shuffle":false,"loop":"one","tracks":[)"
            R"({"s":"youtube","i":"a","t":"T","a":"A","w":null,"d":212.35},)"
            R"({"s":"local","i":"b","t":"T2","a":"A2","w":"/art.png","d":0}]})");
}

// Entries that aren't objects or have a blank id are dropped. Index 2 named such an entry; one
// valid entry precedes it, so the index becomes 1. Text with another version or without a single
// usable entry decodes to nothing.
TEST(PlaybackSnapshot, DecodeDropsBadEntriesAndKeepsTheIndex) {
  auto snap = decodePlaybackSnapshot(
      R"({"v":1,"idx":2,"pos_ms":9.9,"tracks":[{"s":" youtube ","i":"a"},5,{"s":"x","i":"  "},{"s":"y","i":"b","d":-3,"w":" "}]})");
  ASSERT_TRUE(snap);
  ASSERT_EQ(snap->entries.size(), 2u);
  EXPECT_EQ(snap->entries[0].source, "youtube");
  EXPECT_EQ(snap->index, 1);  // the dropped current entry points at the one after it
  EXPECT_EQ(snap->positionMs, 9);
  EXPECT_EQ(snap->entries[1].duration, 0);
  EXPECT_FALSE(snap->entries[1].artwork);
  for (const char* bad : {"", "   ", "not json", R"({"v":2,"tracks":[{"s":"a","i":"b"}]})",
                          R"({"v":1,"tracks":[]})", R"({"v":1,"tracks":[1,2]})", "[1]"})
    EXPECT_FALSE(decodePlaybackSnapshot(std::string(bad))) << bad;
  EXPECT_FALSE(decodePlaybackSnapshot(std::nullopt));
}

// Two seconds before the end counts as finished and starts over at 0. A duration of 0 is unknown,
// so the position is kept.
TEST(PlaybackSnapshot, RestorePosition) {
  EXPECT_EQ(restorePositionFor(178000, 180000), 0);
  EXPECT_EQ(restorePositionFor(60000, 180000), 60000);
  EXPECT_EQ(restorePositionFor(0, 180000), 0);
  EXPECT_EQ(restorePositionFor(5000, 0), 5000);
}

}  // namespace
}  // namespace zevo::ui
