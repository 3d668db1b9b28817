// The wave starter on the real controller, the stored daily mixes and the
// reader of the last plain batch.
#include "ui/wave/wave_builder.h"

#include <gtest/gtest.h>

#include "ui/wave/tests/builder_fixture.h"

namespace zevo::ui::testing {
namespace {

// The builder's today is fixed at 2026-12-28. The week includes both ends, from 12-21 to 12-28, so
// eight days back and any later day fall outside, and text that is no date counts as outside
// instead of failing.
TEST_F(WaveBuilderTest, DayKeysAndTheWeek) {
  EXPECT_EQ(builder_.todayKey(), "2026-12-28");
  EXPECT_EQ(dayKeyOf(noonOf(2027, 1, 3)), "2027-01-03");
  EXPECT_TRUE(builder_.isWithinLastWeek("2026-12-21"));
  EXPECT_FALSE(builder_.isWithinLastWeek("2026-12-20"));
  EXPECT_FALSE(builder_.isWithinLastWeek("2026-12-29"));
  EXPECT_FALSE(builder_.isWithinLastWeek("yesterday"));
  EXPECT_EQ(daysBetween("2026-02-28", "2026-03-01"), 1);
}

TEST_F(WaveBuilderTest, ReadDailyMixTable) {
  struct Case {
    const char* name;
    std::string stored;
    std::string nope;
    bool isToday;
    std::size_t count;
  };
  // isToday needs a usable track as well as today's date: "all nope" is dated today but loses both
  // tracks and reports false. A mix from an earlier day of the week is still returned, only not as
  // today's, and a read stops at 36 tracks.
  const Case cases[] = {
      {"today", mixJson("2026-12-28", 5), "", true, 5},
      {"7 days ago", mixJson("2026-12-21", 5), "", false, 5},
      {"8 days ago", mixJson("2026-12-20", 5), "", false, 0},
      {"future", mixJson("2026-12-29", 5), "", false, 0},
      {"all nope", mixJson("2026-12-28", 2), "youtube:m0\nyoutube:m1", false, 0},
      {"50 entries", mixJson("2026-12-28", 50), "", true, 36},
      {"not an object", "[1]", "", false, 0},
      {"no tracks", R"({"day":"2026-12-28","tracks":[]})", "", false, 0},
  };
  for (const auto& c : cases) {
    // Without this a case could be answered from what the builder kept of the one before, since
    // all of them use the key "daily".
    builder_.clearWaveCaches();
    core_.settings["wave_daily_mix_daily_v1"] = c.stored;
    core_.nope = c.nope;
    auto mix = await(builder_.readDailyMix("daily"));
    EXPECT_EQ(mix.isToday, c.isToday) << c.name;
    EXPECT_EQ(mix.tracks.size(), c.count) << c.name;
  }
}

TEST_F(WaveBuilderTest, StoredItemsSkipDuplicatesAndKeepTheStoredDuration) {
  // Items may use short or long field names. The second entry repeats youtube:a in the long form
  // and is dropped, so duplicates are compared after the names are resolved; the third has an
  // empty source.
  core_.settings["wave_daily_mix_fresh_v1"] = R"({"day":"2026-12-28","tracks":[
      {"s":"youtube","i":"a","t":"A","a":"X","d":99},
      {"source":"youtube","id":"a"},
      {"s":"","i":"z"},
      {"source":"soundcloud","s":"youtube","i":"b","title":"Long","t":"Short"}]})";
  auto mix = await(builder_.readDailyMix("fresh"));
  ASSERT_EQ(mix.tracks.size(), 2u);
  EXPECT_EQ(mix.tracks[0].duration_sec, 99);
  EXPECT_EQ(mix.tracks[1].source, "soundcloud");  // the long name wins
  EXPECT_EQ(mix.tracks[1].title, "Long");
}

TEST_F(WaveBuilderTest, SaveStoresThirtyAndRaisesTheRevision) {
  std::vector<Track> tracks;
  for (int i = 0; i < 40; ++i) tracks.push_back(waveTrack("s" + std::to_string(i)));
  // The revision is shared outside the builder, so only its rise by one is checked, not its value.
  const int before = mixesRevision().value();
  await(builder_.saveDailyMix("dejavu", tracks));
  EXPECT_EQ(mixesRevision().value(), before + 1);
  const Json stored = Json::parse(core_.settings["wave_daily_mix_dejavu_v1"]);
  EXPECT_EQ(stored["day"], "2026-12-28");
  EXPECT_EQ(stored["tracks"].size(), 30u);
  // Tracks are written with the short names, and an absent artwork is left out instead of being
  // stored as null.
  EXPECT_EQ(stored["tracks"][0], Json::parse(R"({"s":"youtube","i":"s0","t":"Title s0",
      "a":"Artist","d":200.0})"));
  auto mix = await(builder_.readDailyMix("dejavu"));
  EXPECT_TRUE(mix.isToday);
  await(builder_.clearWaveCacheEntry("dejavu"));
  // Clearing writes an empty string and keeps the key; a reader has to take that as no mix.
  EXPECT_EQ(core_.settings["wave_daily_mix_dejavu_v1"], "");
  EXPECT_FALSE(await(builder_.readDailyMix("dejavu")).isToday);
}

TEST_F(WaveBuilderTest, ReadWaveCacheTable) {
  Json list = Json::array();
  list.push_back(Json::parse(R"(["youtube","a","A","X","https://i/a.jpg",100])"));
  list.push_back(Json::parse(R"(["youtube","short","A"])"));
  list.push_back(Json::parse(R"(["youtube","a","A","X"])"));
  list.push_back(Json::parse(R"(["","b","B","X"])"));
  list.push_back(Json::parse(R"(["youtube","n","N","X"])"));
  // With the five rows above, the list has 50. Only the first 40 are read, which are those five
  // and c0 to c34. Of the five just the first "a" is kept, giving 1 + 35.
  for (int i = 0; i < 45; ++i)
    list.push_back(Json::array({"soundcloud", "c" + std::to_string(i), "C", "Y"}));
  core_.settings["wave_cache_v1"] = list.dump();
  core_.nope = "youtube:n";
  auto got = await(builder_.readWaveCache());
  // 40 entries read: "a" once, the broken ones and the excluded one dropped.
  ASSERT_EQ(got.size(), 1u + 35u);
  EXPECT_EQ(got[0].artwork, "https://i/a.jpg");
  EXPECT_EQ(got[0].duration_sec, 100);
  core_.settings["wave_cache_v1"] = "";
  EXPECT_TRUE(await(builder_.readWaveCache()).empty());
  // Text that does not parse reads as an empty cache and must not throw.
  core_.settings["wave_cache_v1"] = "{";
  EXPECT_TRUE(await(builder_.readWaveCache()).empty());
}

TEST_F(WaveBuilderTest, FilterReturnsTheListUnchangedWithoutExclusions) {
  std::vector<Track> list{waveTrack("a", "Band"), waveTrack("b")};
  EXPECT_EQ(await(builder_.filterNotInterested(list)), list);
  wave_->waveBans.set({{"b", "Band"}});
  // "b" has the default artist "Artist", so only "a", by the banned "Band", is removed.
  EXPECT_EQ(await(builder_.filterNotInterested(list)).size(), 1u);
}

TEST_F(WaveStarter, ASeededWavePlaysTheSeedThenTheBatchWithoutIt) {
  signIn();
  // The service returns the seed inside its own batch; it has to be taken out there, or it would
  // stand in the queue twice.
  fake_.answer("POST", "/api/music/wave",
               Reply::json(R"({"tracks":)" + tracksJson({"b1", "seed", "b2"}) + "}"));
  WaveOptions o;
  o.stateless = true;
  o.seed = waveTrack("seed");
  ASSERT_TRUE(await(builder_.startWave(o)));
  EXPECT_TRUE(controller_.waveMode());
  EXPECT_EQ(queueIds(), (std::vector<std::string>{"seed", "b1", "b2"}));
  // The refill asked with the same options.
  ASSERT_TRUE(pump([&] { return fake_.requests_to("POST", "/api/music/wave").size() >= 2; }));
  auto sent = bodies("/api/music/wave");
  EXPECT_EQ(sent[0]["seed"]["id"], "seed");
  EXPECT_EQ(sent[1]["seed"]["id"], "seed");
  EXPECT_EQ(sent[1]["stateless"], true);
}

// Wave by track: a seeded wave that comes back empty plays nothing, not
// the seed on its own.
TEST_F(WaveStarter, AnEmptySeededWavePlaysNothing) {
  signIn();
  fake_.answer("POST", "/api/music/wave", Reply::json(R"({"tracks":[]})"));
  WaveOptions o;
  o.stateless = true;
  o.seed = waveTrack("seed");
  EXPECT_FALSE(await(builder_.startWave(o)));
  // A single request shows that the empty answer is final: neither a retry nor a refill follows.
  EXPECT_EQ(fake_.requests_to("POST", "/api/music/wave").size(), 1u);
  EXPECT_TRUE(controller_.queue().empty()) << "the seed played alone";
  EXPECT_FALSE(controller_.waveMode());
}

TEST_F(WaveStarter, NothingToPlayStartsNothing) {
  EXPECT_FALSE(await(builder_.startWave()));  // signed out, the core's wave is empty
  EXPECT_TRUE(controller_.queue().empty());
  // The same call succeeds once the core has tracks, so the refusal above came from the empty wave
  // and not from being signed out.
  core_.wave = {waveTrack("w1"), waveTrack("w2")};
  EXPECT_TRUE(await(builder_.startWave()));
  EXPECT_EQ(queueIds(), (std::vector<std::string>{"w1", "w2"}));
}

TEST_F(WaveStarter, TrackRadioFallsBackToRelatedTracks) {
  core_.related["youtube:s"] = {waveTrack("r1"), waveTrack("n")};
  core_.nope = "youtube:n";
  // trackWaveBatch returns a callable, and each call of it produces a batch task. Here the related
  // list of youtube:s supplies it, with "n" removed by the nope list.
  auto batch = builder_.trackWaveBatch(waveTrack("s"));
  auto got = await(batch());
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].id, "r1");
  EXPECT_TRUE(fake_.requests().empty());  // signed out: no request
}

}  // namespace
}  // namespace zevo::ui::testing
