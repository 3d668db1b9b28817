/*
 * Checks how a week's listening is worked out from the stored log, the day buckets and the core.
 * The fixture fills the settings and a set of fake core calls, and a test then runs
 * computeWeekSummary() or loadDayStats() over them. Plays in the current seven days come from the
 * log; without one, the core's totals, history and favourites stand in. The expected days depend
 * on the fixture's clock standing at kNoon. The last test covers tryAwait(), which turns a failed
 * task into nullopt.
 */
#include "ui/stats/week_summary.h"

#include <gtest/gtest.h>

#include "ui/shell/search/listen_history_reader.h"
#include "ui/stats/tests/stats_fixture.h"

namespace zevo::ui::testing {
namespace {

class WeekSummaryOnStore : public StatsFixture {
 protected:
  // The fakes capture this and read the fields when they are called, so a test may change totals,
  // top or nativeFails after construction and between runs.
  WeekSummaryOnStore() {
    sources.stats = stats.get();
    sources.trackFromLink = [this](core::Track r) -> kit::Task<core::Track> {
      if (refused.contains(r.id)) throw std::runtime_error("not a valid reference");
      // The rewritten url marks a track that has been through this call, which a test checks in
      // the listed tracks.
      r.url = "proxy://" + r.key();
      co_return r;
    };
    sources.statsSummary = [this]() -> kit::Task<core::ListenTotals> {
      if (nativeFails) throw std::runtime_error("core not ready");
      co_return totals;
    };
    sources.topArtists = [this](std::uint32_t) -> kit::Task<std::vector<core::ArtistCount>> {
      co_return top;
    };
    sources.favoriteTracks = [this]() -> kit::Task<std::vector<core::Track>> {
      co_return favourites;
    };
  }
  void log(std::vector<Json> entries) { settings.values[kListenLogKey] = Json(entries).dump(); }

  StatsSources sources;
  core::ListenTotals totals;
  std::vector<core::ArtistCount> top;
  std::vector<core::Track> favourites;
  bool nativeFails = false;
};

// Midnight of 2026-03-11 and of the week's first day, 2026-03-05.
constexpr std::int64_t kToday = kNoon - 12 * kHour;
// Six days back, so the window has seven days with today as the last, index 6.
constexpr std::int64_t kWeekStart = kToday - 6 * 24 * kHour;

// A blank artist counts in hours and plays, never as the artist of the week.
TEST_F(WeekSummaryOnStore, ListensFallIntoTheirDaysAndWeeks) {
  // The entries sit on the edges: exactly kWeekStart is in this week, one millisecond earlier is
  // in the previous one, and a millisecond before that week began counts in neither.
  log({listenEntry(track("a", "Artist", 360), kNoon),
       listenEntry(track("b", "  ", 3600), kWeekStart),
       listenEntry(track("c", "Old", 7200), kWeekStart - 1),
       listenEntry(track("d", "Older", 7200), kWeekStart - 7 * 24 * kHour - 1),
       listenEntry(track("a", " Artist ", 360), kNoon - kHour)});
  const WeekSummary s = run(computeWeekSummary(sources));
  EXPECT_EQ(s.today, kToday);
  EXPECT_EQ(s.weekStart, kWeekStart);
  EXPECT_EQ(s.plays, 3);
  EXPECT_EQ(s.playsByDay, (std::array<int, 7>{1, 0, 0, 0, 0, 0, 2}));
  // Two plays of 360 s make 720 s, or 0.2 h. With the blank artist's 3600 s the week comes to 1.2
  // h.
  EXPECT_DOUBLE_EQ(s.hoursByDay[6], 0.2);
  EXPECT_DOUBLE_EQ(s.hoursByDay[0], 1.0);
  EXPECT_DOUBLE_EQ(s.totalHours, 1.2);
  EXPECT_DOUBLE_EQ(s.previousWeekHours, 2.0);
  ASSERT_TRUE(s.topArtist);
  // " Artist " is trimmed before counting, so its play joins the other one.
  EXPECT_EQ(*s.topArtist, std::make_pair(std::string("Artist"), 2));
  ASSERT_EQ(s.topTracks.size(), 2u);
  EXPECT_EQ(s.topTracks[0].first.id, "a");
  EXPECT_EQ(s.topTracks[0].second, 2);
  EXPECT_EQ(s.topTracks[0].first.url, "proxy://soundcloud:a");
  EXPECT_FALSE(s.fromLibrary);
}

TEST_F(WeekSummaryOnStore, TopTracksStopAtTwelveAndSkipWhatTheCoreRefuses) {
  std::vector<Json> entries;
  for (int i = 0; i < 13; ++i)
    entries.push_back(listenEntry(track("t" + std::to_string(i)), kNoon - i));
  log(entries);
  refused.insert("t0");
  const WeekSummary s = run(computeWeekSummary(sources));
  EXPECT_EQ(s.plays, 13);
  // The cut to twelve comes before the core is asked: t0 is among the twelve and is refused,
  // leaving 11, and t12 doesn't move up.
  EXPECT_EQ(s.topTracks.size(), 11u);
}

// A time that is not an integer counts as 0 and a bad entry never fails the
// whole summary; placeholders leave the stored log.
TEST_F(WeekSummaryOnStore, BadEntriesCountAsTimeZeroAndPlaceholdersLeaveTheLog) {
  Json badTime = listenEntry(track("x"), 0);
  badTime["at"] = "yesterday";
  Json placeholder = listenEntry(track("p"), kNoon);
  placeholder["t"] = "скачанный трек";
  log({badTime, placeholder, listenEntry(track("ok"), kNoon)});
  const WeekSummary s = run(computeWeekSummary(sources));
  // Time 0 lies far outside the week, so of the three entries one counts.
  EXPECT_EQ(s.plays, 1);
  // Computing the summary also rewrites the log. The entry with the bad time stays in it; the
  // placeholder goes.
  const Json left = stored(kListenLogKey);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[1]["i"], "ok");
}

TEST_F(WeekSummaryOnStore, WithoutAPlayThisWeekTheLibraryFillsIn) {
  totals = {10, 4.5, std::nullopt};
  // "YouTube" has the highest count but names a source and not an artist, so "Band" is expected on
  // top.
  top = {{"YouTube", 9}, {"Band", 5}, {"Other", 2}};
  settings.values[kListenBucketsKey] = R"({"days":{"2026-03-11":7200}})";
  // The history first.
  Json hist = Json::array();
  // Eight are offered and six are kept, h0 to h5, each with a count of 1.
  for (int i = 0; i < 8; ++i)
    hist.push_back(listenEntry(track("h" + std::to_string(i)), kNoon - i));
  settings.values[kListenHistoryKey] = hist.dump();
  WeekSummary s = run(computeWeekSummary(sources));
  EXPECT_TRUE(s.fromLibrary);
  EXPECT_EQ(s.plays, 10);
  EXPECT_DOUBLE_EQ(s.totalHours, 4.5);
  EXPECT_EQ(s.previousWeekHours, 0);
  EXPECT_DOUBLE_EQ(s.hoursByDay[6], 2.0);
  ASSERT_EQ(s.topTracks.size(), 6u);
  EXPECT_EQ(s.topTracks[5].first.id, "h5");
  EXPECT_EQ(s.topTracks[5].second, 1);
  EXPECT_EQ(s.topArtist, std::make_pair(std::string("Band"), 5));
  // Then the favourites, the top artists' first.
  settings.values.erase(kListenHistoryKey);
  // " band " matches "Band" once trimmed and compared without case. f2 and f3 follow the order of
  // the top artists, and f1, whose artist isn't among them, comes last.
  favourites = {track("f1", "Nobody"), track("f2", " band "), track("f3", "Other")};
  s = run(computeWeekSummary(sources));
  ASSERT_EQ(s.topTracks.size(), 3u);
  EXPECT_EQ(s.topTracks[0].first.id, "f2");
  EXPECT_EQ(s.topTracks[1].first.id, "f3");
  EXPECT_EQ(s.topTracks[2].first.id, "f1");
  // No totals, or a failing core: the empty summary.
  for (bool fails : {false, true}) {
    // The favourites and top artists are still filled, so this shows that they don't make a
    // summary without totals.
    totals = {0, 0, std::nullopt};
    nativeFails = fails;
    s = run(computeWeekSummary(sources));
    EXPECT_FALSE(s.fromLibrary);
    EXPECT_EQ(s.plays, 0);
    EXPECT_TRUE(s.topTracks.empty());
    EXPECT_EQ(s.weekStart, kWeekStart);
  }
}

TEST_F(WeekSummaryOnStore, DayStatsFromTheBuckets) {
  struct Case {
    const char* buckets;
    bool hours;
    std::optional<std::array<double, 4>> shares;
  } cases[] = {
      {R"({"days":{},"parts":[1,2,3,4]})", false, std::nullopt},
      {R"({"days":"oops","parts":[1,2,3,4]})", false, std::nullopt},
      {R"({"days":{"2026-03-11":3600},"parts":[0,0,0,0]})", true, std::nullopt},
      {R"({"days":{"2026-03-11":3600},"parts":[3600,0,3600,0]})", true,
       std::array<double, 4>{0.5, 0, 0.5, 0}},
      {R"({"days":{"2026-03-11":3600},"parts":[1,1,1]})", true, std::nullopt},
  };
  // Shares need recorded days, exactly four parts and a sum above zero. For 3600, 0, 3600, 0 the
  // sum is 7200, giving 0.5 for the two filled parts. Without usable days even good parts are
  // ignored.
  for (const Case& c : cases) {
    settings.values[kListenBucketsKey] = c.buckets;
    const DayStats d = run(loadDayStats(*stats));
    EXPECT_EQ(d.hoursByDay.has_value(), c.hours) << c.buckets;
    if (d.hoursByDay) {
      EXPECT_DOUBLE_EQ((*d.hoursByDay)[6], 1.0);
      EXPECT_DOUBLE_EQ((*d.hoursByDay)[0], 0.0);
    }
    EXPECT_EQ(d.dayPartShares, c.shares) << c.buckets;
  }
}

TEST(TryAwait, AFailureGivesNothing) {
  auto ok = kit::block_on(tryAwait<int>([]() -> kit::Task<int> { co_return 4; }));
  EXPECT_EQ(ok, 4);
  // The co_return after the throw makes this lambda a coroutine, so the exception comes out of the
  // task. The next lambda has none and throws from the plain call, before a task exists;
  // tryAwait() has to catch both.
  auto failed = kit::block_on(tryAwait<int>([]() -> kit::Task<int> {
    throw std::runtime_error("no");
    co_return 1;
  }));
  EXPECT_EQ(failed, std::nullopt);
  auto throwsAtStart =
      kit::block_on(tryAwait<int>([]() -> kit::Task<int> { throw std::runtime_error("no"); }));
  EXPECT_EQ(throwsAtStart, std::nullopt);
}

}  // namespace
}  // namespace zevo::ui::testing
