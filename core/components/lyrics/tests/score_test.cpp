#include "core/components/lyrics/score.h"

#include <gtest/gtest.h>

#include "core/components/lyrics/compare.h"
#include "core/components/lyrics/tests/lyrics_test_data.h"

using namespace zevo::core;
using namespace zevo::core::lyrics;

namespace {

using zevo::lyrics_test::a;

// Synced text of n lines, one every 10 s from 10 s on.
std::string synced_text(int n, int step = 10) {
  std::string s;
  for (int i = 1; i <= n; ++i) {
    const int t = i * step;
    char buf[64];
    std::snprintf(buf, sizeof buf, "[%02d:%02d.00]line %d\n", t / 60, t % 60, i);
    s += buf;
  }
  return s;
}

Record rec(const char* title, const char* artist, std::optional<double> duration,
           std::optional<std::string> synced, std::optional<std::string> plain = std::nullopt,
           bool instrumental = false) {
  return Record{title, artist, duration, instrumental, std::move(plain), std::move(synced)};
}

std::vector<ScoredLyrics> score(std::vector<Record> r, const char* title,
                                std::optional<std::string> artist, std::optional<double> d) {
  return score_lyrics_candidates(std::move(r), lyrics_query_variants(title, artist), d);
}

}  // namespace

TEST(ScoreCandidates, EmptyAndContentGate) {
  EXPECT_TRUE(score({}, "Song", a("Band"), 200.0).empty());
  EXPECT_TRUE(
      score({rec("Song", "Band", 200.0, std::nullopt, "   \n")}, "Song", a("Band"), 200.0).empty());
  EXPECT_TRUE(score({rec("Song", "Band", 200.0, " ", " ")}, "Song", a("Band"), 200.0).empty());
  // An instrumental candidate passes without text: 1.0 + 1.0 without a duration.
  auto inst = score({rec("Song", "Band", std::nullopt, std::nullopt, std::nullopt, true)}, "Song",
                    a("Band"), std::nullopt);
  ASSERT_EQ(inst.size(), 1u);
  EXPECT_DOUBLE_EQ(inst[0].score, 2.0);
  EXPECT_TRUE(inst[0].lyrics.instrumental);
  EXPECT_EQ(inst[0].lyrics.plain, "");
}

TEST(ScoreCandidates, PerfectSyncedMatchScores345) {
  auto got = score({rec("Song", "Band", 200.0, synced_text(10))}, "Song", a("Band"), 200.0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_DOUBLE_EQ(got[0].score, 3.45);
  EXPECT_EQ(got[0].lyrics.synced.size(), 10u);
  EXPECT_EQ(got[0].lyrics.plain.substr(0, 13), "line 1\nline 2");
  EXPECT_EQ(got[0].key.substr(0, 8), "true:10:");
}

TEST(ScoreCandidates, PartNumbers) {
  const auto synced = synced_text(5);
  EXPECT_TRUE(score({rec("Song", "Band", 200.0, synced)}, "Song Part 2", a("Band"), 200.0).empty());
  EXPECT_TRUE(
      score({rec("Song Part 2 (Part 3)", "Band", 200.0, synced)}, "Song Part 2", a("Band"), 200.0)
          .empty());
  EXPECT_EQ(
      score({rec("Song Part 2", "Band", 200.0, synced)}, "Song Pt. 2", a("Band"), 200.0).size(),
      1u);
  // A query without parts only charges 0.55 to a candidate with one.
  auto charged = score({rec("Song Part 2", "Band", 200.0, synced)}, "Song", a("Band"), 200.0);
  ASSERT_EQ(charged.size(), 1u);
  EXPECT_LT(charged[0].score, 3.45 - 0.55 + 1e-9);
}

TEST(ScoreCandidates, VersionPenalties) {
  const auto synced = synced_text(5);
  // The cleaned title keeps "(Remix)" (0.9 by the word rule); the dash-stripped
  // one drops it (1.0, less half the penalty); the larger counts.
  auto remix = score({rec("Song (Remix)", "Band", 200.0, synced)}, "Song", a("Band"), 200.0);
  ASSERT_EQ(remix.size(), 1u);
  EXPECT_NEAR(remix[0].score, 0.35 + 0.9 + 1.0 + 1.1 - 0.45, 1e-9);
  auto live = score({rec("Song", "Band", 200.0, synced)}, "Song (Live)", a("Band"), 200.0);
  ASSERT_EQ(live.size(), 1u);
  EXPECT_NEAR(live[0].score, 0.35 + 0.9 + 1.0 + 1.1 - 0.3, 1e-9);
  const char* cand = "A Very Long Song Name (Remix)";
  const char* want = "A Very Long Song Name (Live)";
  auto both = score({rec(cand, "Band", 200.0, synced)}, want, a("Band"), 200.0);
  ASSERT_EQ(both.size(), 1u);
  const double s1 = title_similarity(cand, want);
  ASSERT_GT(s1, 1.0 - 0.375);
  EXPECT_NEAR(both[0].score, 0.35 + s1 + 1.0 + 1.1 - 0.75, 1e-9);
}

TEST(ScoreCandidates, EmptyArtistNeedsA09Title) {
  auto ok = score({rec("Song", "Whoever", std::nullopt, std::nullopt, "words")}, "Song",
                  std::nullopt, std::nullopt);
  ASSERT_EQ(ok.size(), 1u);
  EXPECT_DOUBLE_EQ(ok[0].score, 1.5);  // title 1.0 + artist 0.5
  EXPECT_TRUE(score({rec("Songs", "Whoever", std::nullopt, std::nullopt, "words")}, "Song",
                    std::nullopt, std::nullopt)
                  .empty());
}

TEST(ScoreCandidates, DurationFit) {
  const auto synced = synced_text(10);
  struct Case {
    double wanted, candidate;
    bool kept_lines;
    double fit;
  } cases[] = {
      {208, 200, true, 0.0},     // exactly 8 s apart
      {230, 200, true, 0.0375},  // 30 s longer than the candidate
      {195, 200, true, 0.35 * (1 - 5.0 / 8)},
  };
  for (const auto& c : cases) {
    auto got = score({rec("Song", "Band", c.candidate, synced)}, "Song", a("Band"), c.wanted);
    ASSERT_EQ(got.size(), 1u) << c.wanted;
    EXPECT_EQ(!got[0].lyrics.synced.empty(), c.kept_lines);
    EXPECT_NEAR(got[0].score, 2.0 + 1.1 + c.fit, 1e-9) << c.wanted;
  }
  // 10 s shorter than the candidate: the lines go and the strict check applies (passes here).
  auto shorter = score({rec("Song", "Band", 210.0, synced)}, "Song", a("Band"), 200.0);
  ASSERT_EQ(shorter.size(), 1u);
  EXPECT_TRUE(shorter[0].lyrics.synced.empty());
  EXPECT_DOUBLE_EQ(shorter[0].score, 2.0);
  // ...and fails for a weaker artist match.
  EXPECT_TRUE(score({rec("Song", "Bandit", 210.0, synced)}, "Song", a("Band"), 200.0).empty());
  // Plain lyrics only, 5 s apart: 0.2 * (1 - 5/8).
  auto plain = score({rec("Song", "Band", 205.0, std::nullopt, "words")}, "Song", a("Band"), 200.0);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NEAR(plain[0].score, 2.075, 1e-9);
}

TEST(ScoreCandidates, TempoStretch) {
  const auto synced = synced_text(10);
  auto slowed = score({rec("Song", "Band", 200.0, synced)}, "Song (Slowed)", a("Band"), 250.0);
  ASSERT_EQ(slowed.size(), 1u);
  ASSERT_EQ(slowed[0].lyrics.synced.size(), 10u);
  EXPECT_DOUBLE_EQ(slowed[0].lyrics.synced[0].time_sec, 12.5);
  EXPECT_DOUBLE_EQ(slowed[0].lyrics.synced[9].time_sec, 125.0);
  EXPECT_NEAR(slowed[0].score, 0.28 + 2.0 + 1.1, 1e-9);
  // Ratio 1.02 is outside the window; the difference rules drop the lines.
  auto near = score({rec("Song", "Band", 500.0, synced)}, "Song (Slowed)", a("Band"), 510.0);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_TRUE(near[0].lyrics.synced.empty());
  // No candidate duration: the named speed stretches (100 / 80 = 1.25).
  auto named = score({rec("Song", "Band", std::nullopt, synced)}, "Song 0.8x", a("Band"), 300.0);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_DOUBLE_EQ(named[0].lyrics.synced[0].time_sec, 12.5);
  EXPECT_NEAR(named[0].score, 0.25 + 0.9 + 1.0 + 1.1, 1e-9);  // "Song 0.8x" against "Song": 0.9
}

TEST(ScoreCandidates, NoCandidateDurationChecksTheLastLine) {
  const auto synced = synced_text(10);  // last line at 100 s
  auto keep = [&](double wanted) {
    auto got = score({rec("Song", "Band", std::nullopt, synced)}, "Song", a("Band"), wanted);
    return !got.empty() && !got[0].lyrics.synced.empty();
  };
  EXPECT_TRUE(keep(98));    // last line 2 s after the end
  EXPECT_FALSE(keep(96));   // 4 s after
  EXPECT_FALSE(keep(180));  // 80 s before
  EXPECT_TRUE(keep(170));
}

TEST(ScoreCandidates, Coverage) {
  std::string plain;
  for (int i = 0; i < 20; ++i) plain += "row " + std::to_string(i) + "\n";
  auto with = [&](int synced_lines) {
    auto got = score({rec("Song", "Band", std::nullopt, synced_text(synced_lines, 1), plain)},
                     "Song", a("Band"), std::nullopt);
    return !got.empty() && !got[0].lyrics.synced.empty();
  };
  EXPECT_FALSE(with(8));
  EXPECT_TRUE(with(9));
  // Seven real rows are never compared.
  auto seven =
      score({rec("Song", "Band", std::nullopt, synced_text(1), "a\nb\nc\nd\ne\nf\ng\n[x]\n[y]")},
            "Song", a("Band"), std::nullopt);
  ASSERT_EQ(seven.size(), 1u);
  EXPECT_FALSE(seven[0].lyrics.synced.empty());
}

TEST(ScoreCandidates, OrderAndDuplicates) {
  const auto synced = synced_text(5);
  std::vector<Record> r = {
      rec("Song", "Band", std::nullopt, std::nullopt, "Same words here"),
      rec("Song", "Band", 200.0, synced),
      rec("Song", "Band", std::nullopt, std::nullopt,
          "same, WORDS here!"),                               // same key, lower or equal score
      rec("Song", "Band", 200.0, synced, "Same words here"),  // lines: another key
  };
  auto got = score(std::move(r), "Song", a("Band"), 200.0);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_DOUBLE_EQ(got[0].score, 3.45);
  EXPECT_DOUBLE_EQ(got[1].score, 3.45);
  EXPECT_EQ(got[1].lyrics.plain, "Same words here");  // equal scores keep the input order
  EXPECT_TRUE(got[0].lyrics.plain.starts_with("line 1"));
  EXPECT_DOUBLE_EQ(got[2].score, 2.0);
  EXPECT_EQ(got[2].key, "false:0:samewordshere");
  EXPECT_EQ(got[2].lyrics.plain, "Same words here");  // the earlier of the tie
}

TEST(ScoreCandidates, ArtistGateForSplitTitles) {
  const auto synced = synced_text(5);
  // Artist taken from the title: the candidate's artist must resemble it...
  EXPECT_EQ(
      score({rec("Song", "Artist", 200.0, synced)}, "Artist - Song", std::nullopt, 200.0).size(),
      1u);
  EXPECT_TRUE(
      score({rec("Song", "Zzzzzz", 200.0, synced)}, "Artist - Song", std::nullopt, 200.0).empty());
  // ...or the channel when it is a real name.
  EXPECT_EQ(
      score({rec("Song", "Real Singer", 200.0, synced)}, "Artist - Song", a("Real Singer"), 200.0)
          .size(),
      1u);
  // A noise channel cannot vouch for the candidate.
  EXPECT_TRUE(score({rec("Song", "Uploader Name", 200.0, synced)}, "Artist - Song",
                    a("Uploader Name"), 200.0)
                  .empty());
  // Several artists on both sides, all matched: 1.0.
  auto duo =
      score({rec("Song", "Bob & Alice", 200.0, synced)}, "Song", a("Alice feat. Bob"), 200.0);
  ASSERT_EQ(duo.size(), 1u);
  EXPECT_DOUBLE_EQ(duo[0].score, 3.45);
}

TEST(ArtistSimilarity, PartsCount) {
  EXPECT_DOUBLE_EQ(artist_similarity("Alice", "Alice - Topic"), 1.0);
  EXPECT_DOUBLE_EQ(artist_similarity("Alice", "Bob feat. Alice"), 0.98);
  EXPECT_LT(artist_similarity("Alice", "Zed"), 0.5);
}
