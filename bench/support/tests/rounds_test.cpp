// The interleaving harness every bench decides with: order of the runs,
// what is recorded, spreads and round-by-round ratios, the printed lines.
#include "bench/support/rounds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace zevo::bench {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// Everything written to a temporary FILE*.
struct Captured {
  // The temporary file has no name to clean up: the C library removes it when the destructor
  // closes it.
  Captured() : f(std::tmpfile()) {}
  ~Captured() { std::fclose(f); }
  std::string text() {
    // The stream has just been written to, so it is flushed and rewound before the first read.
    // Reading then starts at byte 0 and returns everything printed so far.
    std::fflush(f);
    std::rewind(f);
    std::string s;
    // The character is kept as an int so that EOF stays distinct from every byte value; it is
    // narrowed only when appended.
    for (int c; (c = std::fgetc(f)) != EOF;) s += char(c);
    return s;
  }
  std::FILE* f;
};

// Each command counts its own runs, so the recorded figures show which runs were kept, and the
// shared string shows the order across both commands.
TEST(BenchRounds, RunsCommandsInTurnAndRecordsOnlyAfterTheWarmUp) {
  std::string order;
  int a = 0, b = 100;
  Rounds r({{"A",
             [&] {
               order += 'A';
               return Sample{{"n", double(a++)}};
             }},
            {"B",
             [&] {
               order += 'B';
               return Sample{{"n", double(b++)}};
             }}},
           {.rounds = 7, .warmup = 2});
  // Two warm-up rounds and seven recorded ones make nine rounds of two runs, hence 18 letters.
  EXPECT_EQ(order, "ABABABABABABABABAB");
  EXPECT_EQ(r.rounds(), 7);
  // The warm-up used up the values 0 and 1, so the first recorded figure is 2 and the seventh is
  // 8.
  EXPECT_THAT(r.figures("A", "n"), ElementsAre(2, 3, 4, 5, 6, 7, 8));
  EXPECT_THAT(r.figures("B", "n"), ElementsAre(102, 103, 104, 105, 106, 107, 108));
}

TEST(BenchRounds, NeverFewerThanSevenRounds) {
  for (int asked : {0, 1, 6}) {
    int runs = 0;
    Rounds r({{"A",
               [&] {
                 ++runs;
                 return Sample{{"n", 1}};
               }}},
             {.rounds = asked, .warmup = 0});
    EXPECT_EQ(r.rounds(), 7) << asked;
    // With no warm-up the number of runs equals the number of rounds, so raising the count to
    // seven really runs the command seven times.
    EXPECT_EQ(runs, 7) << asked;
  }
  Rounds nine({{"A", [] { return Sample{{"n", 1}}; }}}, {.rounds = 9, .warmup = 0});
  EXPECT_EQ(nine.figures("A", "n").size(), 9u);
}

TEST(BenchRounds, SpreadOfFigures) {
  struct Case {
    std::vector<double> figures;
    double min, median, max;
  };
  // The figures are unsorted on purpose. An even count takes the mean of the middle two: 4, 1, 3,
  // 2 gives (2 + 3) / 2 = 2.5. In the last case the outlier 100 moves the maximum but not the
  // median.
  const Case cases[] = {
      {{5}, 5, 5, 5},
      {{9, 1, 5}, 1, 5, 9},
      {{4, 1, 3, 2}, 1, 2.5, 4},
      {{7, 7, 1, 100, 7, 2, 8}, 1, 7, 100},
  };
  for (const Case& c : cases) {
    const Spread s = spreadOf(c.figures);
    EXPECT_DOUBLE_EQ(s.min, c.min);
    EXPECT_DOUBLE_EQ(s.median, c.median);
    EXPECT_DOUBLE_EQ(s.max, c.max);
  }
}

// The ratio pairs the runs of one round: one slow round for both (a burst
// of load) leaves the median ratio alone, where a ratio of the two medians
// would not be the per-round figure at all.
TEST(BenchRounds, RatioIsTakenRoundByRound) {
  // Round by round the ratios are 2, 1.25, 2, 2, 1.25, 2, 1.25. The fourth round is five times
  // slower for the engine, yet 50 / 25 is still 2.
  const std::vector<double> engine = {10, 10, 10, 50, 10, 10, 10};
  const std::vector<double> reference = {5, 8, 5, 25, 8, 5, 8};
  int round = 0;
  Rounds r({{"engine",
             [&] {
               return Sample{{"ms", engine[round]}};
             }},
            {"reference",
             [&] {
               // Only the second command advances the index, so both read the same element within
               // a round. This relies on the engine running first, and on no warm-up, which would
               // read past the seven elements.
               return Sample{{"ms", reference[round++]}};
             }}},
           {.warmup = 0});
  const Spread s = r.ratio("engine", "reference", "ms");
  EXPECT_DOUBLE_EQ(s.min, 1.25);
  EXPECT_DOUBLE_EQ(s.median, 2.0);
  EXPECT_DOUBLE_EQ(s.max, 2.0);
  // The medians taken apart are 10 and 8, which gives 1.25 instead of the paired 2.0.
  EXPECT_DOUBLE_EQ(r.spread("engine", "ms").median / r.spread("reference", "ms").median, 1.25);
}

// Lookups with an unknown figure or command throw from figures(), while runs whose set of figures
// changes throw from the constructor, because that is where the commands run.
TEST(BenchRounds, UnknownOrMissingFiguresAreRefused) {
  Rounds r({{"A", [] { return Sample{{"ms", 1}}; }}});
  EXPECT_THROW(r.figures("A", "us"), std::invalid_argument);
  EXPECT_THROW(r.figures("B", "ms"), std::invalid_argument);
  int n = 0;
  EXPECT_THROW(Rounds({{"A",
                        [&] {
                          // The first two runs report one figure and the later ones add another,
                          // so the set grows midway.
                          return n++ < 2 ? Sample{{"ms", 1}} : Sample{{"ms", 1}, {"extra", 2}};
                        }}}),
               std::invalid_argument);
  n = 0;
  EXPECT_THROW(Rounds({{"A",
                        [&] {
                          // Only the fifth run comes back empty; the runs before and after it are
                          // complete.
                          return n++ == 4 ? Sample{} : Sample{{"ms", 1}};
                        }}}),
               std::invalid_argument);
}

TEST(BenchRounds, PrintsLoadSpreadsRatioAndVerdict) {
  int round = 0;
  Rounds r({{"pool call",
             [&] {
               // Over seven rounds the calls go from 1000 to 1006 and the reference from 500 to
               // 506, with medians 1003 and 503. The second figure exists for this command only.
               return Sample{{"calls/s", 1000.0 + round}, {"p50 us", 20}};
             }},
            {"reference",
             [&] {
               return Sample{{"calls/s", 500.0 + round++}};
             }}},
           {.warmup = 0});
  Captured out;
  r.print(out.f);
  r.printRatio("pool call", "reference", "calls/s", out.f);
  // judge() prints the goal line and hands back the verdict it was given, so a caller can build
  // its exit status from it.
  EXPECT_TRUE(judge("pool call >= 300000 calls/s (median)", false, out.f) == false);
  EXPECT_TRUE(judge("p50 < 25 us (median)", true, out.f));
  const std::string text = out.text();
  EXPECT_THAT(text, HasSubstr("7 rounds interleaved; before: load "));
  // MatchesRegex must match the whole text, so the groups at both ends take up the lines around
  // the one checked.
  EXPECT_THAT(text, MatchesRegex("(.|\n)*load [0-9]+\\.[0-9]{2} [0-9]+\\.[0-9]{2} "
                                 "[0-9]+\\.[0-9]{2} \\([0-9]+ processors\\)(.|\n)*"));
  EXPECT_THAT(text, MatchesRegex("(.|\n)*\npool call +calls/s +1000 +1003 +1006\n"
                                 " +p50 us +20\\.0 +20\\.0 +20\\.0\n"
                                 "reference +calls/s +500\\.0 +503\\.0 +506\\.0\n(.|\n)*"));
  // The extremes come from the ratios themselves: 1006 / 506 = 1.988 is the minimum, 1003 / 503 =
  // 1.994 the median and 1000 / 500 the maximum, printed with two decimals.
  EXPECT_THAT(text, MatchesRegex("(.|\n)*\nratio pool call / reference +calls/s +1\\.99 +1\\.99 "
                                 "+2\\.00\n(.|\n)*"));
  EXPECT_THAT(text, HasSubstr("goal: pool call >= 300000 calls/s (median): NOT met\n"));
  EXPECT_THAT(text, HasSubstr("goal: p50 < 25 us (median): met\n"));
}

}  // namespace
}  // namespace zevo::bench
