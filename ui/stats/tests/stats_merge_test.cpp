/*
 * Feeds pairs of statistics documents, local first and remote second, to the merge and checks log,
 * history, buckets and year section by section. Titles show which side an entry came from, and on
 * a tie the remote one is expected. Counts take the larger side instead of the sum, so repeating a
 * merge does not inflate them. Time limits are measured from kNoon.
 */
#include "ui/stats/stats_merge.h"

#include <gtest/gtest.h>

#include "ui/stats/tests/stats_fixture.h"

namespace zevo::ui::testing {
namespace {

using StatsMerge = StatsFixture;

Json entry(const std::string& id, std::int64_t at, const std::string& title = "T") {
  return Json{{"s", "youtube"}, {"i", id},  {"t", title}, {"a", "A"},
              {"w", nullptr},   {"d", 100}, {"at", at}};
}

Json merged(const Json& a, const Json& b) {
  // Null stands for an empty text in both directions; any other result must parse, or the
  // exception fails the test.
  const std::string text =
      mergeListeningStats(a.is_null() ? "" : a.dump(), b.is_null() ? "" : b.dump(), kNoon);
  return text.empty() ? Json() : Json::parse(text);
}

TEST_F(StatsMerge, EmptyAndInvalidTextsCountAsNoStatistics) {
  // Valid JSON that is no object, such as [1], counts as nothing, the same as broken text.
  for (const char* a : {"", "  ", "[1]", "{oops", "{}"})
    for (const char* b : {"", "null", "{}"})
      EXPECT_EQ(mergeListeningStats(a, b, kNoon), "") << a << b;
  const Json one{{"v", 1}, {"log", Json::array({entry("x", kNoon)})}};
  EXPECT_EQ(merged(Json(), one), one);
  EXPECT_EQ(merged(one, Json()), one);
}

TEST_F(StatsMerge, LogJoinsWithoutRepeatsInsideItsWindowAndKeepsTheNewest1200) {
  Json a{{"log", Json::array({entry("x", kNoon - 10, "local"), entry("y", kNoon - 5),
                              entry("old", kNoon - 36 * 24 * kHour)})}};
  Json b{{"log", Json::array({entry("x", kNoon - 10, "remote"), entry("x", kNoon - 1),
                              entry("old", kNoon - 36 * 24 * kHour)})}};
  const Json m = merged(a, b);
  // A listen is identified by track and time: x at -10 is on both sides and appears once, x at -1
  // is a second listen, and the 36-day-old entry is outside the window although both sides have
  // it.
  ASSERT_EQ(m["log"].size(), 3u);
  EXPECT_EQ(m["log"][0]["t"], "remote");
  EXPECT_EQ(m["log"][1]["i"], "y");
  EXPECT_EQ(m["log"][2]["at"], kNoon - 1);

  Json many{{"log", Json::array()}};
  Json more{{"log", Json::array()}};
  for (int i = 0; i < 700; ++i)
    many["log"].push_back(entry("a" + std::to_string(i), kNoon - 10000 + i));
  for (int i = 0; i < 600; ++i)
    more["log"].push_back(entry("b" + std::to_string(i), kNoon - 5000 + i));
  const Json big = merged(many, more);
  // 700 + 600 entries are 100 over the limit, and the oldest, a0 to a99, fall out.
  ASSERT_EQ(big["log"].size(), 1200u);
  EXPECT_EQ(big["log"][0]["i"], "a100");
  EXPECT_EQ(big["log"][1199]["i"], "b599");
}

TEST_F(StatsMerge, HistoryKeepsTheNewestListenOfEachTrackAndTheRemoteOnATie) {
  Json a{{"hist", Json::array({entry("x", 50, "local new"), entry("y", 10, "local tie")})}};
  Json b{{"hist", Json::array({entry("x", 40, "remote old"), entry("y", 10, "remote tie"),
                               entry("z", 30)})}};
  const Json m = merged(a, b);
  // One entry per track, newest first: x at 50, z at 30, y at 10. Times this close to the epoch
  // survive, so history has no age limit like the log's.
  ASSERT_EQ(m["hist"].size(), 3u);
  EXPECT_EQ(m["hist"][0]["t"], "local new");
  EXPECT_EQ(m["hist"][1]["i"], "z");
  EXPECT_EQ(m["hist"][2]["t"], "remote tie");

  Json many{{"hist", Json::array()}};
  for (int i = 0; i < 350; ++i) many["hist"].push_back(entry("h" + std::to_string(i), 1000 - i));
  const Json cut = merged(many, Json::object());
  ASSERT_EQ(cut["hist"].size(), 300u);
  EXPECT_EQ(cut["hist"][299]["i"], "h299");
}

TEST_F(StatsMerge, BucketsTakeTheLargerSideNotTheSum) {
  const Json a = Json::parse(
      R"({"buckets":{"days":{"2026-03-11":100,"2026-02-25":5,"2026-02-24":9,"2026-03-01":0},"parts":[10,0,0,0]}})");
  const Json b =
      Json::parse(R"({"buckets":{"days":{"2026-03-11":60,"x":"y"},"parts":[0,20,0,0,99]}})");
  const Json m = merged(a, b);
  // The days kept reach back 14 days, so February 25 stays and February 24 goes; zero and
  // non-numeric days go too. Parts are compared place by place, and the fifth is cut.
  EXPECT_EQ(m["buckets"]["days"], Json::parse(R"({"2026-03-11":100.0,"2026-02-25":5.0})"));
  EXPECT_EQ(m["buckets"]["parts"], Json::parse("[10.0,20.0,0.0,0.0]"));
  EXPECT_FALSE(merged(Json::parse(R"({"buckets":{"days":{},"parts":[0,0,0,0]}})"),
                      Json::parse(R"({"hist":[{"s":"youtube","i":"x","at":1}]})"))
                   .contains("buckets"));
}

TEST_F(StatsMerge, YearStatisticsTakeTheLargerCountsAndAreNormalised) {
  // The 60 artists are cut to the 40 with the most plays. L5 and R14 tie at 15 plays on the
  // border, so the checks below use clear cases: L0 has 10 plays, R0 has 1.
  Json artistsL = Json::object(), artistsR = Json::object();
  for (int i = 0; i < 30; ++i) artistsL["L" + std::to_string(i)] = 10 + i;
  for (int i = 0; i < 30; ++i) artistsR["R" + std::to_string(i)] = 1 + i;
  artistsR["zero"] = 0;
  Json a{{"year",
          {{"2026",
            {{"plays", 12},
             {"sec", 99.5},
             {"days", {"2026-03-02", "2026-01-05"}},
             {"months", {{"1", 4}, {"3", 2}}},
             {"artists", artistsL},
             {"tracks",
              {{"youtube:x", {{"n", 3}, {"t", "local"}}},
               {"youtube:y", {{"n", 2}, {"t", "local"}}}}}}}}}};
  Json b{{"year",
          {{"2026",
            {{"plays", 30},
             {"days", {"2026-01-05", "2026-02-01", 7}},
             {"months", {{"1", 1}, {"2", 0}, {"3", "x"}}},
             {"artists", artistsR},
             {"tracks",
              {{"youtube:x", {{"n", 1}, {"t", "remote"}}},
               {"youtube:y", {{"n", 2}, {"t", "remote"}}}}}}},
           {"2025", {{"days", {"2025-12-31", "2025-01-01"}}, {"months", {{"12", 3}}}}}}}};
  const Json m = merged(a, b);
  const Json y = m["year"]["2026"];
  // Plays become 30, not 42, and seconds found on one side stay. Days are a sorted union without
  // the number 7; month 2 is zero and the "x" of month 3 is no count, so 2 remains.
  EXPECT_EQ(y["plays"], 30);
  EXPECT_EQ(y["sec"], 99.5);
  EXPECT_EQ(y["days"], Json::parse(R"(["2026-01-05","2026-02-01","2026-03-02"])"));
  EXPECT_EQ(y["months"], Json::parse(R"({"1":4,"3":2})"));
  ASSERT_EQ(y["artists"].size(), 40u);
  EXPECT_TRUE(y["artists"].contains("L29"));
  EXPECT_TRUE(y["artists"].contains("R29"));
  EXPECT_FALSE(y["artists"].contains("L0"));
  EXPECT_FALSE(y["artists"].contains("R0"));
  // The side with more listens supplies the title: 3 against 1 for x; y is tied at 2.
  EXPECT_EQ(y["tracks"]["youtube:x"]["t"], "local");
  EXPECT_EQ(y["tracks"]["youtube:y"]["t"], "remote");
  const Json only = m["year"]["2025"];
  // A year that one side has still gets its missing counters as zero.
  EXPECT_EQ(only["plays"], 0);
  EXPECT_EQ(only["sec"], 0.0);
  EXPECT_EQ(only["days"], Json::parse(R"(["2025-01-01","2025-12-31"])"));
}

TEST_F(StatsMerge, ADocumentMergedWithItselfIsTheSameStatisticsNormalised) {
  Json doc{{"v", 1},
           {"log", Json::array({entry("b", kNoon - 5), entry("a", kNoon - 9),
                                entry("gone", kNoon - 40 * 24 * kHour)})},
           {"hist", Json::array({entry("a", 1), entry("b", 2)})}};
  const Json m = merged(doc, doc);
  ASSERT_EQ(m["log"].size(), 2u);
  EXPECT_EQ(m["log"][0]["i"], "a");
  EXPECT_EQ(m["hist"][0]["i"], "b");
  EXPECT_EQ(m["v"], 1);
  // One pass is enough to normalise: sorted, trimmed input comes back unchanged.
  EXPECT_EQ(merged(m, m), m);
}

}  // namespace
}  // namespace zevo::ui::testing
