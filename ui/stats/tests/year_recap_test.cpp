/*
 * Checks the yearly recap, which joins the stored year statistics, the listening log, the history
 * and the day buckets with what the core reports. A test puts JSON into the settings and values
 * into the fake core calls, then runs computeYearRecap() and reads the result. Where two sources
 * give the same figure the larger one is kept, and short track lists are topped up from the
 * history or the favourites. The later tests call the parts directly: the archetype choice, the
 * dominant part of the day, the day streak and the dates on which the recap is open.
 */
#include "ui/stats/year_recap.h"

#include <gtest/gtest.h>

#include "ui/shell/search/listen_history_reader.h"
#include "ui/stats/tests/stats_fixture.h"

namespace zevo::ui::testing {
namespace {

class YearRecapOnStore : public StatsFixture {
 protected:
  // As the fakes read the fixture's fields at call time, tests can set them after construction.
  // The failing flag affects the totals, favourites and playlist count; top artists and followed
  // artists still answer.
  YearRecapOnStore() {
    base.stats = stats.get();
    base.trackFromLink = [this](core::Track r) -> kit::Task<core::Track> {
      if (refused.contains(r.id)) throw std::runtime_error("not a valid reference");
      // Imitates a track that resolves but comes back without a title, which the recap has to skip
      // like a refused one.
      if (r.id == "untitled") r.title.clear();
      r.url = "proxy://" + r.key();
      co_return r;
    };
    base.statsSummary = [this]() -> kit::Task<core::ListenTotals> {
      if (failing) throw std::runtime_error("core not ready");
      co_return totals;
    };
    base.topArtists = [this](std::uint32_t limit) -> kit::Task<std::vector<core::ArtistCount>> {
      askedLimit = limit;
      co_return top;
    };
    base.favoriteTracks = [this]() -> kit::Task<std::vector<core::Track>> {
      if (failing) throw std::runtime_error("core not ready");
      co_return favourites;
    };
    // A pointer, not a copy: base has to stay alive while sources is in use, which holds because
    // both are members of the fixture.
    sources.base = &base;
    sources.displayName = [this] { return name; };
    sources.playlistsCount = [this]() -> kit::Task<std::size_t> {
      if (failing) throw std::runtime_error("core not ready");
      co_return playlists;
    };
    sources.followedArtistsCount = [this]() -> kit::Task<std::size_t> { co_return followed; };
  }
  // Replaces the whole stored value with a single year, 2026, the year of the fixture's clock.
  void year(Json y) { settings.values[kYearStatsKey] = Json{{"2026", std::move(y)}}.dump(); }
  static Json yearTrack(const std::string& id, long long n, std::string artwork = "") {
    Json e{{"s", "soundcloud"}, {"i", id}, {"t", "Song " + id}, {"a", "Artist"}, {"n", n}};
    // The artwork key is left out entirely when there is none, so the reader meets a missing key
    // and not an empty string.
    if (!artwork.empty()) e["w"] = artwork;
    return e;
  }

  StatsSources base;
  YearRecapSources sources;
  core::ListenTotals totals;
  std::vector<core::ArtistCount> top;
  std::vector<core::Track> favourites;
  std::optional<std::string> name;
  std::size_t playlists = 0, followed = 0;
  std::uint32_t askedLimit = 0;
  bool failing = false;
};

TEST_F(YearRecapOnStore, NobodyWithoutDataGetsAnEmptyExplorerRecap) {
  // With nothing stored, the name falls back to a default, the day part is -1 and the archetype is
  // the explorer.
  const YearRecap r = run(computeYearRecap(sources));
  EXPECT_EQ(r.year, 2026);
  EXPECT_EQ(r.displayName, "Zevo Music");
  EXPECT_EQ(r.plays, 0);
  EXPECT_EQ(r.hours, 0);
  EXPECT_TRUE(r.yearTopArtists.empty());
  EXPECT_TRUE(r.topTracks.empty());
  EXPECT_EQ(r.longestStreak, 0);
  EXPECT_FALSE(r.topMonth);
  EXPECT_EQ(r.dominantDayPart, -1);
  EXPECT_STREQ(r.archetype.id, "explorer");
  EXPECT_FALSE(r.hasData());
  // The number of top artists requested from the core, recorded by the fake even though its list
  // is empty.
  EXPECT_EQ(askedLimit, 12u);
}

TEST_F(YearRecapOnStore, TheYearAndTheCoreGiveTheLargerFigures) {
  name = "Лиза";
  totals = {40, 2.5, std::nullopt};
  // "YouTube" is a source and "Quiet" has no plays, so neither may reach the artist list despite
  // the 30.
  top = {{"Artist", 7}, {"YouTube", 30}, {"Quiet", 0}, {"Band", 2}};
  playlists = 3;
  followed = 2;
  favourites = {track("f1", "Band")};
  Json days = Json::array(
      {"2026-01-01", "2026-01-02", "2026-01-03", "2026-01-05", "2026-01-06", "", "soon"});
  // Plays are max(55, 40) = 55 and hours max(3600 s = 1, 2.5) = 2.5. Artists are merged the same
  // way: "Artist" gets 9, not 9 + 7. Months 13 and x would win by their counts if they weren't
  // ignored.
  year({{"plays", 55},
        {"sec", 3600},
        {"artists", {{" Artist", 9}, {"Band", 1.5}, {"скачанный трек", 50}, {"Other", 4}}},
        {"days", days},
        {"months", {{"1", 5}, {"13", 99}, {"3", 7}, {"7", 7}, {"x", 50}}}});
  // The parts sum to 10, so the second has a share of 0.6 and decides both the day part and the
  // archetype. The day entry is needed too, since shares are dropped when no day is recorded.
  settings.values[kListenBucketsKey] = R"({"days":{"2026-03-11":600},"parts":[1,6,2,1]})";
  const YearRecap r = run(computeYearRecap(sources));
  EXPECT_EQ(r.displayName, "Лиза");
  EXPECT_EQ(r.plays, 55);
  EXPECT_DOUBLE_EQ(r.hours, 2.5);
  // One row for " Artist" and "Artist"; sources and placeholders never count.
  const std::vector<std::pair<std::string, long long>> artists{
      {"Artist", 9}, {"Other", 4}, {"Band", 2}};
  EXPECT_EQ(r.yearTopArtists, artists);
  // The five dates and "soon" count, the empty string doesn't. The streak takes real dates only: 1
  // to 3 January makes three, and the gap on the 4th ends it.
  EXPECT_EQ(r.activeDays, 6);
  EXPECT_EQ(r.longestStreak, 3);
  EXPECT_EQ(r.topMonth, 3);  // the first of the two sevens in the stored order
  EXPECT_EQ(r.playlistsCount, 3);
  EXPECT_EQ(r.followedArtistsCount, 2);
  EXPECT_EQ(r.favouritesCount, 1);
  EXPECT_EQ(r.dominantDayPart, 1);
  EXPECT_STREQ(r.archetype.id, "sunrise");
  EXPECT_TRUE(r.hasData());
}

TEST_F(YearRecapOnStore, TheLogReplacesAYearRowOnlyWhenItCountsMore) {
  // Both rows start at 3. The log then counts 4 for a, which replaces the row and its artwork, and
  // 3 for b, a tie that leaves the year's row and artwork in place.
  year({{"tracks",
         {{"soundcloud:a", yearTrack("a", 3, "http://x/year-a.jpg")},
          {"soundcloud:b", yearTrack("b", 3, "http://x/year-b.jpg")}}}});
  std::vector<Json> log;
  for (int i = 0; i < 4; ++i) log.push_back(listenEntry(track("a"), kNoon - i));
  for (int i = 0; i < 3; ++i) {
    core::Track b = track("b");
    b.artwork = "http://x/log-b.jpg";
    log.push_back(listenEntry(b, kNoon - 10 - i));
  }
  settings.values[kListenLogKey] = Json(log).dump();
  const YearRecap r = run(computeYearRecap(sources));
  ASSERT_EQ(r.topTracks.size(), 2u);
  EXPECT_EQ(r.topTracks[0].first.id, "a");
  EXPECT_EQ(r.topTracks[0].second, 4);
  EXPECT_FALSE(r.topTracks[0].first.artwork);  // the log's entry has none
  EXPECT_EQ(r.topTracks[1].first.id, "b");
  EXPECT_EQ(r.topTracks[1].second, 3);
  EXPECT_EQ(r.topTracks[1].first.artwork, "http://x/year-b.jpg");
  EXPECT_EQ(r.artworks, std::vector<std::string>{"http://x/year-b.jpg"});
}

// Two tracks of the year, then the history up to six, of which five stay;
// refused, untitled and placeholder rows are skipped.
TEST_F(YearRecapOnStore, TheHistoryFillsUpAndRefusedRowsMoveOn) {
  // With 9, 8 and 7 plays, the placeholder, the refused and the untitled track all outrank a and
  // b, so the test fails if one of them takes up a place.
  Json placeholder = yearTrack("p", 9);
  placeholder["t"] = "скачанный трек";
  year({{"tracks",
         {{"soundcloud:a", yearTrack("a", 5)},
          {"soundcloud:b", yearTrack("b", 4)},
          {"soundcloud:gone", yearTrack("gone", 8)},
          {"soundcloud:untitled", yearTrack("untitled", 7)},
          {"soundcloud:p", placeholder}}}});
  refused.insert("gone");
  Json hist = Json::array();
  // Already listed from the year, so it must not appear a second time; the filling starts at h0.
  hist.push_back(listenEntry(track("a"), kNoon));
  for (int i = 0; i < 10; ++i) hist.push_back(listenEntry(track("h" + std::to_string(i)), kNoon));
  settings.values[kListenHistoryKey] = hist.dump();
  const YearRecap r = run(computeYearRecap(sources));
  std::vector<std::string> ids;
  for (const auto& [t, n] : r.topTracks) ids.push_back(t.id + "=" + std::to_string(n));
  EXPECT_EQ(ids, (std::vector<std::string>{"a=5", "b=4", "h0=1", "h1=1", "h2=1"}));
}

TEST_F(YearRecapOnStore, FavouritesOfTheTopArtistsFillUpFirst) {
  top = {{"Band", 4}};
  for (int i = 0; i < 9; ++i) {
    core::Track t = track("f" + std::to_string(i), i % 2 ? " band " : "Nobody");
    // The odd favourites belong to the top artist, so f1, f3, f5 and f7 go first and f0 fills the
    // fifth place. Their pictures are 1, 3, 0, 2 and 0 again; the remaining favourites add 4,
    // which makes five different ones.
    t.artwork = "http://x/" + std::to_string(i % 5) + ".jpg";
    favourites.push_back(t);
  }
  const YearRecap r = run(computeYearRecap(sources));
  std::vector<std::string> ids;
  for (const auto& [t, n] : r.topTracks) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"f1", "f3", "f5", "f7", "f0"}));
  // The listed tracks' artworks first, then the favourites', each once.
  EXPECT_EQ(r.artworks.size(), 5u);
  EXPECT_EQ(r.artworks[0], "http://x/1.jpg");
}

TEST_F(YearRecapOnStore, FailingSourcesCountAsEmpty) {
  failing = true;
  settings.values[kYearStatsKey] = "{not json";
  // Valid JSON whose elements have the wrong types, beside a year value that doesn't parse at all.
  // Neither may make the recap throw.
  settings.values[kListenLogKey] = "[1, 2, {\"s\": 5}]";
  const YearRecap r = run(computeYearRecap(sources));
  EXPECT_FALSE(r.hasData());
  EXPECT_EQ(r.playlistsCount, 0);
}

// One row of inputs for chooseArchetype() in the order of its arguments, with the id it should
// return.
struct ArchetypeCase {
  std::optional<std::array<double, 4>> shares;
  long long favourites, playlists;
  std::vector<std::pair<std::string, long long>> top;
  long long plays;
  double hours;
  const char* expected;
};

TEST(ChooseArchetype, TestsRunInOrder) {
  using A = std::array<double, 4>;
  // The rows sit on the limits: a night share of 0.32 that is also the largest, 28 of 100 plays
  // for one artist, 5 playlists or 80 favourites, 40 hours or 600 plays. The fourth row meets
  // three tests at once and the night owl wins, so order matters. The last has a top artist but
  // zero plays, so there is no share to work out.
  const std::vector<ArchetypeCase> cases{
      {A{0.32, 0.3, 0.2, 0.18}, 0, 0, {}, 0, 0, "night_owl"},
      {A{0.3199, 0.3, 0.2, 0.18}, 0, 0, {}, 0, 0, "explorer"},
      {A{0.32, 0.4, 0.1, 0.18}, 0, 0, {}, 0, 0, "sunrise"},
      {A{0.5, 0.2, 0.2, 0.1}, 0, 9, {{"X", 50}}, 100, 0, "night_owl"},
      {A{0.2, 0.2, 0.4, 0.2}, 0, 0, {{"X", 28}}, 100, 0, "loyalist"},
      {A{0.2, 0.2, 0.4, 0.2}, 0, 0, {{"X", 27}}, 100, 0, "explorer"},
      {std::nullopt, 0, 5, {}, 0, 0, "curator"},
      {std::nullopt, 80, 0, {}, 0, 0, "curator"},
      {std::nullopt, 79, 4, {}, 0, 0, "explorer"},
      {std::nullopt, 0, 0, {}, 0, 40, "audiophile"},
      {std::nullopt, 0, 0, {}, 600, 0, "audiophile"},
      {std::nullopt, 0, 0, {}, 599, 39.99, "explorer"},
      {std::nullopt, 0, 0, {{"X", 5}}, 0, 0, "explorer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_STREQ(chooseArchetype(c.shares, c.favourites, c.playlists, c.top, c.plays, c.hours).id,
                 c.expected);
  }
}

TEST(DominantDayPart, LowestIndexWinsAndNothingIsMinusOne) {
  using A = std::array<double, 4>;
  EXPECT_EQ(dominantDayPart(A{0.25, 0.25, 0.25, 0.25}), 0);
  EXPECT_EQ(dominantDayPart(A{0, 0, 0, 0}), -1);
  EXPECT_EQ(dominantDayPart(std::nullopt), -1);
  EXPECT_EQ(dominantDayPart(A{0, 0.1, 0.4, 0.4}), 2);
}

TEST(LongestDayStreak, CountsCalendarDays) {
  // Keys are compared as dates, not text: "2026-01-10" sorts before "2026-1-9" as a string, yet
  // the two are neighbouring days. Incomplete or unreadable keys are skipped without breaking a
  // streak, and streaks run across month and year ends.
  const std::vector<std::pair<std::set<std::string>, long long>> cases{
      {{}, 0},
      {{"nonsense", "2026-01"}, 0},
      {{"2026-01-01", "2026-01-02", "2026-01-03", "2026-01-05", "2026-01-06", "x-y-z"}, 3},
      {{"2026-12-31", "2027-01-01"}, 2},
      {{"2026-02-28", "2026-03-01"}, 2},
      {{"2026-1-9", "2026-01-10"}, 2},
  };
  for (const auto& [keys, expected] : cases) EXPECT_EQ(longestDayStreak(keys), expected);
  // A daylight-saving change (23 hours between the midnights) is still a day.
  const char* old = std::getenv("TZ");
  // Copied because setenv() may invalidate the pointer from getenv(). After that, old only tells
  // whether the variable was set.
  const std::string saved = old ? old : "";
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // Clocks go forward on 29 March, so dividing the milliseconds by 24 hours and rounding down
  // would give 0 days and cut the streak.
  EXPECT_EQ(longestDayStreak({"2026-03-28", "2026-03-29", "2026-03-30"}), 3);
  if (old) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    // A variable that wasn't set is removed again; an empty TZ isn't the same as an unset one.
    unsetenv("TZ");
  }
  tzset();
}

class YearWindow : public StatsFixture {};

TEST_F(YearWindow, OpensFromTheLastDayOfTheYearToTheFifteenthOfJanuary) {
  // The window follows local dates. In Vladivostok 31 December begins at 14:00 UTC on the 30th, so
  // a check by UTC date would fail there.
  for (const char* zone : {"UTC", "Asia/Vladivostok"}) {
    setenv("TZ", zone, 1);
    tzset();
    SCOPED_TRACE(zone);
    // Worked out after tzset(), so both limits are midnights in the zone under test. The start
    // belongs to the window; midnight of 16 January doesn't.
    const std::int64_t start = localDateMs(2026, 12, 31), after = localDateMs(2027, 1, 16);
    EXPECT_FALSE(isYearRecapOpen(start - 1000));  // 30 December 23:59:59
    EXPECT_TRUE(isYearRecapOpen(start));
    EXPECT_TRUE(isYearRecapOpen(after - 1000));  // 15 January 23:59:59
    EXPECT_FALSE(isYearRecapOpen(after));
    // The call without an argument takes its time from the fixture's clock, so moving now opens
    // the window, and kNoon, in March, closes it.
    now = start;
    EXPECT_TRUE(isYearRecapOpen());
    now = kNoon;
    EXPECT_FALSE(isYearRecapOpen());
  }
}

}  // namespace
}  // namespace zevo::ui::testing
