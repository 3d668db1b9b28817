/*
 * Checks the JSON a ListenStats leaves under its history, log, bucket and year keys. A test
 * typically seeds settings.values, moves the fixture's clock through now, runs a store coroutine
 * to its end and parses the result with stored(). The expected day keys rest on kNoon being noon
 * on 2026-03-11. Two tests cover work that overlaps or arrives from a sync, and the last one
 * checks the calendar helpers without any store.
 */
#include <gtest/gtest.h>

#include "ui/base/app_revisions.h"
#include "ui/shell/search/listen_history_reader.h"
#include "ui/stats/tests/stats_fixture.h"

namespace zevo::ui::testing {
namespace {

using ListenStatsStore = StatsFixture;

// A listen is either written to the history, the log and the year together or to none of them.
// Besides the source, a placeholder title, a title of spaces alone and the artist "YouTube" each
// rule a track out.
TEST_F(ListenStatsStore, OnlyOnlineSourcesWithRealMetadataAreRecorded) {
  struct Case {
    const char* source;
    const char* title;
    const char* artist;
    bool recorded;
  } cases[] = {
      {"soundcloud", "Song", "Artist", true}, {"youtube", "Song", "Artist", true},
      {"bandcamp", "Song", "Artist", true},   {"local", "Song", "Artist", false},
      {"vk", "Song", "Artist", false},        {"youtube", "Скачанный трек", "Artist", false},
      {"youtube", "  ", "Artist", false},     {"youtube", "Song", "YouTube", false},
  };
  for (const Case& c : cases) {
    // Emptied for each case, since a key left by an accepted track would make the next refusal
    // look like a record.
    settings.values.clear();
    core::Track t = track("a1", c.artist, 200, c.source);
    t.title = c.title;
    run(stats->record(t));
    EXPECT_EQ(settings.values.contains(kListenHistoryKey), c.recorded)
        << c.source << " " << c.title;
    EXPECT_EQ(settings.values.contains(kListenLogKey), c.recorded) << c.source << " " << c.title;
    EXPECT_EQ(settings.values.contains(kYearStatsKey), c.recorded) << c.source << " " << c.title;
  }
}

TEST_F(ListenStatsStore, TheSameTrackTwiceIsOneHistoryEntryTwoLogEntriesAndTwoPlays) {
  const int revision = listenStatsRevision().value();
  run(stats->record(track("a")));
  now += 1000;
  run(stats->record(track("b")));
  now += 1000;
  run(stats->record(track("a")));
  const Json hist = stored(kListenHistoryKey);
  ASSERT_EQ(hist.size(), 2u);
  EXPECT_EQ(hist[0]["i"], "a");
  // Playing "a" again moves its history entry to the front with the new time, while the log
  // appends a second entry at the end.
  EXPECT_EQ(hist[0]["at"], kNoon + 2000);
  EXPECT_EQ(hist[1]["i"], "b");
  const Json log = stored(kListenLogKey);
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0]["i"], "a");
  EXPECT_EQ(log[2]["i"], "a");
  const Json year = stored(kYearStatsKey)["2026"];
  EXPECT_EQ(year["plays"], 3);
  // Three plays of 200 seconds each; the repeat counts in full.
  EXPECT_DOUBLE_EQ(year["sec"].get<double>(), 600);
  EXPECT_EQ(year["tracks"]["soundcloud:a"]["n"], 2);
  EXPECT_EQ(year["days"], Json::array({"2026-03-11"}));
  EXPECT_EQ(year["months"]["3"], 3);
  EXPECT_EQ(year["artists"]["Artist"], 3);
  // Each of the three records raises the revision once and asks for one sync.
  EXPECT_EQ(listenStatsRevision().value(), revision + 3);
  EXPECT_EQ(syncRequests, 3);
}

// The assumed length is for the year's totals; history and log keep the 0, so the real length
// stays recognisable as unknown. Missing artwork is likewise stored as null in the history but
// left out of the year's track.
TEST_F(ListenStatsStore, ATrackWithoutDurationCounts180SecondsInTheYearOnly) {
  core::Track t = track("x", "Artist", 0);
  t.artwork = "";
  run(stats->record(t));
  EXPECT_EQ(stored(kListenHistoryKey)[0]["d"], 0.0);
  EXPECT_TRUE(stored(kListenHistoryKey)[0]["w"].is_null());
  EXPECT_EQ(stored(kListenLogKey)[0]["d"], 0.0);
  const Json year = stored(kYearStatsKey)["2026"];
  EXPECT_DOUBLE_EQ(year["sec"].get<double>(), 180);
  EXPECT_EQ(year["tracks"]["soundcloud:x"]["d"], 180.0);
  EXPECT_FALSE(year["tracks"]["soundcloud:x"].contains("w"));
}

TEST_F(ListenStatsStore, HistoryKeeps300TracksAndTheLogItsNewest1200) {
  Json hist = Json::array();
  // The two lists run in opposite directions: the history is seeded newest first and the log
  // oldest first. One new listen therefore pushes h299 off the history's end and l0 off the log's
  // start.
  for (int i = 0; i < 300; ++i)
    hist.push_back(listenEntry(track("h" + std::to_string(i)), kNoon - 1000 - i));
  Json log = Json::array();
  for (int i = 0; i < 1200; ++i)
    log.push_back(listenEntry(track("l" + std::to_string(i)), kNoon - 5000 + i));
  settings.values[kListenHistoryKey] = hist.dump();
  settings.values[kListenLogKey] = log.dump();
  run(stats->record(track("new")));
  const Json h = stored(kListenHistoryKey);
  ASSERT_EQ(h.size(), 300u);
  EXPECT_EQ(h[0]["i"], "new");
  EXPECT_EQ(h[299]["i"], "h298");
  const Json l = stored(kListenLogKey);
  ASSERT_EQ(l.size(), 1200u);
  EXPECT_EQ(l[0]["i"], "l1");
  EXPECT_EQ(l[1199]["i"], "new");
}

TEST_F(ListenStatsStore, TheLogKeepsExactly35Days) {
  Json log = Json::array();
  // The window's edge is inclusive: an entry exactly kLogWindowMs old stays and one a millisecond
  // older goes. An entry without a time cannot be placed in the window and goes too.
  log.push_back(listenEntry(track("older"), kNoon - kLogWindowMs - 1));
  log.push_back(listenEntry(track("edge"), kNoon - kLogWindowMs));
  Json noTime = listenEntry(track("untimed"), 0);
  noTime.erase("at");
  log.push_back(noTime);
  settings.values[kListenLogKey] = log.dump();
  run(stats->record(track("now")));
  const Json l = stored(kListenLogKey);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0]["i"], "edge");
  EXPECT_EQ(l[1]["i"], "now");
}

TEST_F(ListenStatsStore, YearArtistsAreTrimmedCaseKeptAndCappedAt40) {
  // " Artist " and "Artist" meet under one key after trimming, giving 2, while "artist" keeps a
  // count of its own.
  for (const char* a : {" Artist ", "Artist", "artist"}) run(stats->record(track("t", a)));
  Json artists = stored(kYearStatsKey)["2026"]["artists"];
  EXPECT_EQ(artists, Json::parse(R"({"Artist":2,"artist":1})"));

  Json year = Json::object();
  Json many = Json::object();
  // Both tables start full. The new artist and track have one play against 5 and 3 for the others,
  // so the newcomers are the ones cut when the year is trimmed back to 40 and 60.
  for (int i = 0; i < 40; ++i) many["A" + std::to_string(i)] = 5;
  year["2026"]["artists"] = many;
  Json tracks = Json::object();
  for (int i = 0; i < 60; ++i) tracks["soundcloud:t" + std::to_string(i)] = Json{{"n", 3}};
  year["2026"]["tracks"] = tracks;
  // A past year must come through a write to the current one unchanged.
  year["2025"] = Json{{"plays", 7}};
  settings.values[kYearStatsKey] = year.dump();
  run(stats->record(track("fresh", "Newcomer")));
  const Json y = stored(kYearStatsKey);
  EXPECT_EQ(y["2026"]["artists"].size(), 40u);
  EXPECT_FALSE(y["2026"]["artists"].contains("Newcomer"));
  EXPECT_EQ(y["2026"]["tracks"].size(), 60u);
  EXPECT_FALSE(y["2026"]["tracks"].contains("soundcloud:fresh"));
  EXPECT_EQ(y["2025"], (Json{{"plays", 7}}));
}

TEST_F(ListenStatsStore, SecondsGoToTodayAndTheDayPartOfTheLocalHour) {
  struct Case {
    std::int64_t at;
    std::size_t part;
  } cases[] = {{kNoon - 6 * kHour - 60000, 0},  // 05:59
               {kNoon - 6 * kHour, 1},          // 06:00
               {kNoon, 2},
               {kNoon + 11 * kHour + 59 * 60000, 3}};
  for (const Case& c : cases) {
    // Unreadable buckets count as empty, so each case must end with exactly its own 30 seconds in
    // one part and one day.
    settings.values[kListenBucketsKey] = "{not json";
    now = c.at;
    run(stats->addListenedSeconds(30));
    const Json b = stored(kListenBucketsKey);
    Json parts = Json::array({0.0, 0.0, 0.0, 0.0});
    parts[c.part] = 30.0;
    EXPECT_EQ(b["parts"], parts) << c.at;
    EXPECT_EQ(b["days"], (Json{{"2026-03-11", 30.0}})) << c.at;
  }
}

TEST_F(ListenStatsStore, DayBucketsKeepFifteenDaysAndLongerPartsStay) {
  // Fifteen days include today: counting back 14 from 2026-03-11 reaches 2026-02-25, which stays,
  // and 2026-02-24 drops out. At noon the 20 seconds go to the third part, 3 + 20 = 23, and the
  // extra fifth value is carried along.
  settings.values[kListenBucketsKey] =
      R"({"days":{"2026-02-25":100,"2026-02-24":50,"2026-03-11":10},"parts":[1,2,3,4,5]})";
  run(stats->addListenedSeconds(20));
  const Json b = stored(kListenBucketsKey);
  EXPECT_EQ(b["days"], Json::parse(R"({"2026-02-25":100,"2026-03-11":30.0})"));
  EXPECT_EQ(b["parts"], Json::parse("[1.0,2.0,23.0,4.0,5.0]"));
}

TEST_F(ListenStatsStore, LoadingTheHistoryDropsPlaceholdersForGoodAndKeepsRefusedEntries) {
  Json hist = Json::array();
  hist.push_back(listenEntry(track("good"), kNoon - 1000));
  Json placeholder = listenEntry(track("ph"), kNoon - 2000);
  // A placeholder title can never become a real track, so loading removes the entry from the store
  // as well as from the result.
  placeholder["t"] = "downloaded track";
  hist.push_back(placeholder);
  hist.push_back(listenEntry(track("refused"), kNoon - 3000));
  Json badArt = listenEntry(track("bad"), kNoon - 4000);
  // A number where the artwork text belongs makes the entry unusable for the result, yet it stays
  // stored.
  badArt["w"] = 5;
  hist.push_back(badArt);
  hist.push_back(listenEntry(track("nolength", "Artist", 0), kNoon - 5000));
  // The length written in the entry is what the returned track must carry.
  hist[4]["d"] = 123.0;
  settings.values[kListenHistoryKey] = hist.dump();
  refused.insert("refused");
  const auto got = run(stats->loadListenHistory());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].track.id, "good");
  EXPECT_EQ(got[0].track.url, "proxy://soundcloud:good");
  EXPECT_EQ(got[0].atMs, kNoon - 1000);
  EXPECT_EQ(got[1].track.id, "nolength");
  EXPECT_DOUBLE_EQ(got[1].track.duration_sec, 123);
  const Json left = stored(kListenHistoryKey);
  // Of five entries only the placeholder is gone: the refused one and the one with bad artwork are
  // skipped in the result but kept, so a later load can try them again.
  ASSERT_EQ(left.size(), 4u);
  for (const auto& e : left) EXPECT_NE(e["i"], "ph");
}

TEST_F(ListenStatsStore, ClearingEmptiesOnlyTheHistory) {
  run(stats->record(track("a")));
  const int revision = listenStatsRevision().value();
  run(stats->clearListenHistory());
  // An empty array is written rather than the key removed, and the clear raises the revision once.
  EXPECT_EQ(settings.values[kListenHistoryKey], "[]");
  EXPECT_EQ(stored(kListenLogKey).size(), 1u);
  EXPECT_EQ(listenStatsRevision().value(), revision + 1);
}

// Over a store that answers a millisecond later each time, the operations
// interleave; every writer of a key waits for the one before.
TEST_F(ListenStatsStore, ListensASyncApplyAndAClearStartedTogetherLoseNothing) {
  // Wraps the fixture's own settings, so stored() still reads what this second store writes.
  DelayedSettings slow(settings);
  ListenStatsDeps deps;
  deps.settings = &slow;
  ListenStats store(std::move(deps));
  const std::string doc =
      R"({"v":1,"log":[{"s":"youtube","i":"remote","t":"R","a":"B","w":null,"d":60,"at":1773230000000}]})";
  std::vector<kit::Task<void>> tasks;
  tasks.push_back(store.applyDocument(doc));
  tasks.push_back(store.record(track("a")));
  tasks.push_back(store.addListenedSeconds(200));
  tasks.push_back(store.record(track("b")));
  tasks.push_back(store.addListenedSeconds(100));
  tasks.push_back(store.clearListenHistory());
  tasks.push_back(store.record(track("c")));
  // Run together, a read taken before another writer's save would lose that save. The expected
  // values show the order held: four log entries, 200 + 100 = 300 seconds, and a history with only
  // "c", the one listen after the clear.
  runTogether(std::move(tasks));
  const Json log = stored(kListenLogKey);
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0]["i"], "remote");
  EXPECT_EQ(log[1]["i"], "a");
  EXPECT_EQ(log[2]["i"], "b");
  EXPECT_EQ(log[3]["i"], "c");
  const Json hist = stored(kListenHistoryKey);
  ASSERT_EQ(hist.size(), 1u);
  EXPECT_EQ(hist[0]["i"], "c");
  EXPECT_EQ(stored(kListenBucketsKey)["days"]["2026-03-11"], 300.0);
  EXPECT_EQ(stored(kYearStatsKey)["2026"]["plays"], 3);
}

// A pass builds this device's document, waits for the service, and applies
// the merge; a listen recorded in between is in the store, not in the merge,
// and must survive the apply. Members the document lacks stay as they are.
TEST_F(ListenStatsStore, AnAppliedDocumentKeepsAListenRecordedAfterItWasBuilt) {
  // Older than the local listen but applied after it, so its place at the front of the log and the
  // end of the history comes from its time, not from arrival.
  Json remote = listenEntry(track("remote", "B"), kNoon - 400'000);
  const Json doc{{"v", 1},
                 {"log", Json::array({remote})},
                 {"hist", Json::array({remote})},
                 {"year", {{"2026", {{"plays", 5}, {"sec", 900.0}}}}}};
  run(stats->addListenedSeconds(200));
  run(stats->record(track("mine")));
  run(stats->applyDocument(statsJsonText(doc)));
  const Json log = stored(kListenLogKey);
  ASSERT_EQ(log.size(), 2u) << log.dump();
  EXPECT_EQ(log[0]["i"], "remote");
  EXPECT_EQ(log[1]["i"], "mine");
  const Json hist = stored(kListenHistoryKey);
  ASSERT_EQ(hist.size(), 2u) << hist.dump();
  EXPECT_EQ(hist[0]["i"], "mine");
  EXPECT_EQ(hist[1]["i"], "remote");
  const Json year = stored(kYearStatsKey)["2026"];
  // The local year has 1 play and the document 5; the result is the larger, not the sum 6, so
  // applying the same document again does not inflate it.
  EXPECT_EQ(year["plays"], 5) << "the larger count of the two sides, as in a merge";
  ASSERT_TRUE(year.contains("tracks"));
  EXPECT_TRUE(year["tracks"].contains("soundcloud:mine")) << year.dump();
  // The document has no buckets, so the seconds counted before it was applied remain.
  EXPECT_EQ(stored(kListenBucketsKey)["days"]["2026-03-11"], 200.0);
}

TEST(StatsTime, DayKeysAndCalendarDays) {
  setenv("TZ", "Europe/Berlin", 1);
  // The C library picks up a changed TZ here; the pair at the end puts the zone back for tests
  // that follow.
  tzset();
  // 2026-03-29 is the spring change: that day has 23 hours.
  const std::int64_t before = 1774738800000;  // 2026-03-29 00:00 CET
  EXPECT_EQ(dayKey(before), "2026-03-29");
  EXPECT_EQ(dayKey(before - 1), "2026-03-28");
  EXPECT_EQ(localMidnight(before + 20 * kHour), before);
  // 23 hours after this midnight is already the next one. Dividing the elapsed time by 24 hours
  // would give 0, while counting dates gives 1, and -1 the other way round.
  EXPECT_EQ(calendarDaysBetween(before, before + 23 * kHour), 1);
  EXPECT_EQ(calendarDaysBetween(before + 23 * kHour, before), -1);
  // The date is a Sunday, which tm_wday numbers 0 and LocalTime 7.
  EXPECT_EQ(localTimeOf(before).weekday, 7);
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace zevo::ui::testing
