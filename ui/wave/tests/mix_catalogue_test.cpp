// The wave hub, the mix catalogue with its builds and warm-up, the local
// recipes and the mix and artist starters.
#include <gtest/gtest.h>

#include "ui/wave/tests/builder_fixture.h"
#include "ui/wave/wave_builder.h"

namespace zevo::ui::testing {
namespace {

using namespace std::chrono_literals;

// A wave track with a cover, for the cover tests; a bare waveTrack stands for one without artwork.
Track art(const std::string& id, const std::string& url) {
  Track t = waveTrack(id);
  t.artwork = url;
  return t;
}

// Keeps the order of the tracks, so comparing its result also checks the order.
std::vector<std::string> idsOf(const std::vector<Track>& tracks) {
  std::vector<std::string> out;
  for (const auto& t : tracks) out.push_back(t.id);
  return out;
}

// The ids are the prefix and a number from 0, as in "srv0", so a test can tell from an id which
// source a track came from.
std::vector<Track> tracksNamed(const std::string& prefix, int n) {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) out.push_back(waveTrack(prefix + std::to_string(i)));
  return out;
}

// A listen-log entry played `daysAgo` days before `now` (none: undated).
Json listen(const std::string& id, std::optional<double> daysAgo, long long now) {
  Json e{{"s", "youtube"}, {"i", id}, {"t", "T " + id}, {"a", "A"}, {"d", 100}};
  // The time is in milliseconds: half a day before now is now - 43'200'000. An undated entry has
  // no "at" member at all, rather than a zero.
  if (daysAgo) e["at"] = now - static_cast<long long>(*daysAgo * 86'400'000.0);
  return e;
}

// The hours sit on both sides of each change: 5 and 6, 10 and 11, 16 and 17, 21 and 22. Hour 0
// shows that the night runs on past midnight.
TEST(MomentOfDay, HoursPickTheMoment) {
  struct Case {
    int hour;
    const char* key;
    int mood;
  } cases[] = {{5, "moment_night", 4},    {6, "moment_morning", 2}, {10, "moment_morning", 2},
               {11, "moment_focus", 3},   {16, "moment_focus", 3},  {17, "moment_evening", 3},
               {21, "moment_evening", 3}, {22, "moment_night", 4},  {0, "moment_night", 4}};
  for (const auto& c : cases) {
    EXPECT_STREQ(momentOfDay(c.hour).key, c.key) << c.hour;
    EXPECT_EQ(momentOfDay(c.hour).mood, c.mood) << c.hour;
  }
}

TEST(MixCoverPicker, OwnArtworksThenThePoolFromTheOffset) {
  const std::vector<std::string> pool{"p0", "p1", "p2"};
  // The offset wraps around the pool: 4 % 3 = 1, so the covers start at p1 and come round to p0.
  // Each is used once, even though that leaves fewer than four.
  EXPECT_EQ(mixCoverPicker({}, 4, pool), (std::vector<std::string>{"p1", "p2", "p0"}));
  EXPECT_EQ(mixCoverPicker({}, 0, {}), std::vector<std::string>{});
  const std::vector<Track> own{art("a", "u1"), art("b", "u1"), art("c", "u2"), waveTrack("d")};
  // The repeated u1 counts once and the track without artwork is skipped. Two own covers are
  // enough to leave the pool out; it does not fill up the rest.
  EXPECT_EQ(mixCoverPicker(own, 4, pool), (std::vector<std::string>{"u1", "u2"}));
  std::vector<std::string> big{"q0", "q1", "q2", "q3", "q4", "q5"};
  // 5 % 6 = 5 starts at the last entry, and the picker stops at four covers although the pool has
  // six.
  EXPECT_EQ(mixCoverPicker({}, 5, big), (std::vector<std::string>{"q5", "q0", "q1", "q2"}));
}

// The answer mixes good entries with blank names, an empty name and a bare number, so one parse
// shows which are dropped without losing their neighbours.
TEST(WaveHubParse, NamesTrimmedReasonsFromTheFirstPresentMember) {
  const Json answer = Json::parse(R"({
    "top_artists": [{"name": "  A ", "plays": 12.7, "score": 0.5}, {"name": "   "}, 3],
    "similar_artists": [{"name": "B", "because": " A "}, {"name": "C", "from": "D"},
                        {"name": "E"}, {"name": ""}],
    "top_genres": ["x"]})");
  const WaveHub hub = parseWaveHub(answer);
  // The blank name and the number 3 are dropped, which leaves only "A", trimmed.
  ASSERT_EQ(hub.topArtists.size(), 1u);
  EXPECT_EQ(hub.topArtists[0].name, "A");
  // A fractional count is cut, not rounded: 12.7 gives 12.
  EXPECT_EQ(hub.topArtists[0].plays, 12);
  ASSERT_EQ(hub.similarArtists.size(), 3u);
  EXPECT_EQ(hub.similarArtists[0].because, "A");
  // "C" has no "because", so its reason comes from "from"; "E" has neither and gets an empty one.
  EXPECT_EQ(hub.similarArtists[1].because, "D");
  EXPECT_EQ(hub.similarArtists[2].because, "");
  // An object where a list is expected reads as no artists and does not throw.
  EXPECT_TRUE(parseWaveHub(Json::parse(R"({"top_artists": {}})")).topArtists.empty());
}

class WaveHubTest : public WaveBuilderTest {
 protected:
  // Counts all hub requests since the test began, so the expected numbers below add up over its
  // steps.
  std::size_t hubRequests() { return fake_.requests_to("GET", "/api/music/wave/hub").size(); }
  // The name goes into the JSON text as it is, so it must need no escaping. A later call replaces
  // the answer, which lets a test tell a kept hub from a newly loaded one.
  void answerHub(const std::string& name) {
    fake_.answer("GET", "/api/music/wave/hub",
                 Reply::json(R"({"top_artists":[{"name":")" + name + R"("}]})"));
  }
};

// Without a session the result is an empty optional, and no request is sent to find that out.
TEST_F(WaveHubTest, SignedOutAsksNothing) {
  EXPECT_FALSE(await(builder_.fetchWaveHub()).has_value());
  EXPECT_EQ(hubRequests(), 0u);
}

// Two clocks are moved separately: clock_ decides the age of the hub, while now_ is the wall
// clock, which must have no say in it.
TEST_F(WaveHubTest, KeptTenMinutesOnTheMonotonicClockAndForcedLoadsAlwaysAsk) {
  signIn();
  answerHub("A");
  ASSERT_TRUE(await(builder_.fetchWaveHub()).has_value());
  EXPECT_EQ(hubRequests(), 1u);
  clock_.advance(5min);
  now_ -= 3'600'000;  // the wall clock set back an hour changes nothing
  EXPECT_EQ(await(builder_.fetchWaveHub())->topArtists[0].name, "A");
  EXPECT_EQ(hubRequests(), 1u);
  now_ += 86'400'000;  // nor a day forward
  EXPECT_EQ(await(builder_.fetchWaveHub())->topArtists[0].name, "A");
  EXPECT_EQ(hubRequests(), 1u);
  // 5 + 6 = 11 minutes since the first load, past the ten. The new answer "B" proves that the hub
  // was loaded again and not just counted.
  clock_.advance(6min);
  answerHub("B");
  EXPECT_EQ(await(builder_.fetchWaveHub())->topArtists[0].name, "B");
  EXPECT_EQ(hubRequests(), 2u);
  // The hub is fresh here, so only the forced flag can cause this third request.
  await(builder_.fetchWaveHub(true));
  EXPECT_EQ(hubRequests(), 3u);
}

TEST_F(WaveHubTest, ConcurrentCallsShareOneRequestAndAFailureKeepsTheLastHub) {
  signIn();
  answerHub("A");
  // Both calls start before the loop is pumped, so the second finds the first one's request still
  // open.
  auto a = kit::start(builder_.fetchWaveHub());
  auto b = kit::start(builder_.fetchWaveHub());
  ASSERT_TRUE(pump([&] { return a.ready() && b.ready(); }));
  EXPECT_EQ(hubRequests(), 1u);
  fake_.answer("GET", "/api/music/wave/hub", Reply::status_only(500));
  // Forced, because otherwise the hub kept from the first load would be returned without meeting
  // the 500 at all.
  auto kept = await(builder_.fetchWaveHub(true));
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->topArtists[0].name, "A");
}

TEST_F(WaveHubTest, AnotherUserAsksAgain) {
  signIn();
  answerHub("A");
  await(builder_.fetchWaveHub());
  // One minute is well inside the ten, so only the change of user can explain the second request.
  clock_.advance(1min);
  await(client_->setSession("tok", Json{{"id", 8}}));
  answerHub("Z");
  EXPECT_EQ(await(builder_.fetchWaveHub())->topArtists[0].name, "Z");
  EXPECT_EQ(hubRequests(), 2u);
}

TEST_F(WaveBuilderTest, CatalogueListsSixMixesWithTheMomentAndPooledCovers) {
  // Configured again to fix the local hour at 10, which makes the last mix the morning one
  // whatever time the test runs.
  builder_.configure([&] {
    WaveBuilder::Deps d;
    d.wave = wave_.get();
    d.wallMs = [this] { return now_; };
    d.localHour = [] { return 10; };
    return d;
  }());
  core_.favourites = {art("f1", "https://img/1"), art("f2", "https://img/2")};
  core_.settings["wave_daily_mix_daily_v1"] = mixJson("2026-12-28", 3);
  // Stored three days before the fixture's date: its tracks are still listed, but the mix counts
  // as stale.
  core_.settings["wave_daily_mix_dejavu_v1"] = mixJson("2026-12-25", 2, "d");
  auto mixes = await(builder_.mixCatalogue());
  ASSERT_EQ(mixes.size(), 6u);
  std::vector<std::string> keys;
  for (const auto& m : mixes) keys.push_back(m.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"daily", "dejavu", "on_repeat", "capsule", "fresh",
                                            "moment_morning"}));
  EXPECT_EQ(mixes[0].tracks.size(), 3u);
  EXPECT_FALSE(mixes[0].stale);
  EXPECT_TRUE(mixes[1].stale);  // an earlier day's copy
  EXPECT_TRUE(mixes[4].stale);  // nothing stored
  EXPECT_EQ(mixes[0].title, "Плейлист дня");
  EXPECT_EQ(mixes[5].title, "Утренний заряд");
  // The capsule holds the favourites (never played); fresh has no tracks and
  // takes the pool from its offset.
  EXPECT_EQ(mixes[3].tracks.size(), 2u);
  EXPECT_EQ(mixes[4].coverUrls, (std::vector<std::string>{"https://img/1", "https://img/2"}));
  // The stored dejavu tracks carry no artwork, so this mix falls back to the favourites' covers as
  // well.
  EXPECT_EQ(mixes[1].coverUrls, (std::vector<std::string>{"https://img/1", "https://img/2"}));
}

// With no favourites and no cached wave the cover pool is empty, so a mix has nowhere to take a
// cover from.
TEST_F(WaveBuilderTest, NoFavouritesNoCachedWaveGiveNoCovers) {
  auto mixes = await(builder_.mixCatalogue());
  for (const auto& m : mixes) EXPECT_TRUE(m.coverUrls.empty()) << m.key;
}

// A service recipe that answers `tracks` after `after` on the virtual clock.
WaveBuilder::Recipe slowRecipe(std::vector<Track> tracks, kit::Duration after, int* calls) {
  // The tracks are copied into the closure, so the recipe can be used after this helper returns.
  // The counter is only pointed to and must outlive the build.
  return [tracks, after, calls]() -> kit::Task<std::vector<Track>> {
    // Counted at the start, before the delay, so a build still under way already shows.
    ++*calls;
    co_await kit::delay(after);
    co_return tracks;
  };
}

TEST_F(WaveBuilderTest, TheServiceBuildWinsWithinOnePointFourSeconds) {
  core_.favourites = tracksNamed("fav", 3);
  int calls = 0;
  auto f =
      kit::start(builder_.buildDailyMix("daily", slowRecipe(tracksNamed("srv", 4), 500ms, &calls)));
  // The service answers at 500 ms, inside its 1.4 s, so its four tracks win over the three
  // favourites.
  advance(600ms);
  ASSERT_TRUE(f.ready());
  EXPECT_EQ(idsOf(take(std::move(f))), (std::vector<std::string>{"srv0", "srv1", "srv2", "srv3"}));
  // The winning build was also stored as today's mix, not just returned.
  EXPECT_EQ(await(builder_.todayMixTracks("daily")).size(), 4u);
}

TEST_F(WaveBuilderTest, ASilentServiceGivesTheLocalRecipeAndItsLateBuildIsStored) {
  core_.favourites = tracksNamed("fav", 3);
  int calls = 0;
  // Read first and compared by difference, so the test does not depend on the revision's starting
  // value.
  const int revision = mixesRevision().value();
  auto f =
      kit::start(builder_.buildDailyMix("daily", slowRecipe(tracksNamed("srv", 4), 5s, &calls)));
  // Still inside the 1.4 s in which the service may answer, so nothing is returned yet.
  advance(1300ms);
  EXPECT_FALSE(f.ready());
  advance(1200ms);  // past 1.4 s and the local candidates' budget
  ASSERT_TRUE(f.ready());
  auto local = take(std::move(f));
  EXPECT_EQ(local.size(), 3u);  // the favourites alone: the pool is empty
  // The local answer is a stopgap and is not stored: a changed revision here would mean it had
  // been taken for today's mix.
  EXPECT_EQ(mixesRevision().value(), revision);
  // A second call while the build runs joins it.
  auto g = kit::start(builder_.buildDailyMix("daily", slowRecipe({}, 1s, &calls)));
  // 1.3 + 1.2 + 3 = 5.5 s in all, past the 5 s the service takes.
  advance(3s);
  // The second recipe would have raised the count to 2 had it run; the call joined the first build
  // instead.
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(f.ready() || g.ready());
  EXPECT_EQ(mixesRevision().value(), revision + 1);
  EXPECT_EQ(idsOf(await(builder_.todayMixTracks("daily"))).front(), "srv0");
}

TEST_F(WaveBuilderTest, BothEmptyGiveTheBuildsEmptyAnswerAndStoreNothing) {
  int calls = 0;
  // The service is slower than 1.4 s and the local recipe has no material, so the call goes on
  // waiting for the build and ends with its empty list.
  auto f = kit::start(builder_.buildDailyMix("dejavu", slowRecipe({}, 2s, &calls)));
  advance(3s);
  ASSERT_TRUE(f.ready());
  EXPECT_TRUE(take(std::move(f)).empty());
  // An empty build leaves no entry, so it cannot pass for today's mix later.
  EXPECT_EQ(core_.settings.count("wave_daily_mix_dejavu_v1"), 0u);
}

TEST_F(WaveBuilderTest, WarmUpRunsOncePerUserDayAndMomentAndSkipsLocalMixes) {
  builder_.configure([&] {
    WaveBuilder::Deps d;
    d.wave = wave_.get();
    d.wallMs = [this] { return now_; };
    // Fixes the moment of day, which is part of what makes a warm-up count as already done.
    d.localHour = [] { return 12; };
    return d;
  }());
  int loads = 0;
  auto mixWith = [&](std::string key, bool stale) {
    Mix m;
    m.key = std::move(key);
    m.stale = stale;
    m.loadTracks = [&loads, k = m.key]() -> kit::Task<std::vector<Track>> {
      ++loads;
      co_return std::vector<Track>{};
    };
    return m;
  };
  // Only "daily" is both stale and built by the service: on_repeat and capsule are local, and
  // "fresh" is not stale.
  std::vector<Mix> mixes{mixWith("daily", true), mixWith("on_repeat", true),
                         mixWith("capsule", true), mixWith("fresh", false)};
  builder_.scheduleMixWarmUp(mixes);
  EXPECT_TRUE(builder_.warmUpPending());
  // The warm-up waits before it loads anything: at 1.1 s nothing has run, and by 3.6 s the one
  // load has.
  advance(1100ms);
  EXPECT_EQ(loads, 0);
  advance(2500ms);
  EXPECT_EQ(loads, 1);  // daily only
  // Same user, day and moment as before, so nothing is scheduled even though the mixes passed in
  // still say stale.
  builder_.scheduleMixWarmUp(mixes);
  EXPECT_FALSE(builder_.warmUpPending());
  advance(3s);
  EXPECT_EQ(loads, 1);
}

TEST_F(WaveBuilderTest, LocalMixIsStableWithinADayAndChangesTheNext) {
  core_.wave = tracksNamed("w", 20);  // the core's wave: the signed-out candidates' source
  core_.favourites = tracksNamed("f", 8);
  // Each run gets 1.2 s of virtual time for the candidates, and take needs the future to be ready
  // by then.
  auto run = [&] {
    auto f = kit::start(builder_.localMix("moment_focus"));
    advance(1200ms);
    EXPECT_TRUE(f.ready());
    return idsOf(take(std::move(f)));
  };
  core_.settings["wave_cache_v1"] =
      R"([["youtube","c1","T","A"],["youtube","c2","T","A"],["youtube","c3","T","A"]])";
  const auto first = run();
  EXPECT_FALSE(first.empty());
  // The same day gives the same order, not only the same tracks, since the ids are compared in
  // sequence.
  EXPECT_EQ(run(), first);
  // Only the wall clock moves, by one day; the sources stay as they were, so the day alone changes
  // the mix.
  now_ += 86'400'000;
  EXPECT_NE(run(), first);
}

// Six pool tracks and three favourites give c c c f c c c f f: two full rounds, then the last
// favourite once the pool is used up.
TEST_F(WaveBuilderTest, DailyLocalMixTakesThreePoolTracksThenAFavourite) {
  core_.settings["wave_cache_v1"] = R"([["youtube","c1","T","A"],["youtube","c2","T","A"],
    ["youtube","c3","T","A"],["youtube","c4","T","A"],["youtube","c5","T","A"],
    ["youtube","c6","T","A"]])";
  core_.favourites = tracksNamed("f", 3);
  auto f = kit::start(builder_.localMix("daily"));
  advance(1200ms);
  auto ids = idsOf(take(std::move(f)));
  ASSERT_EQ(ids.size(), 9u);
  // Only the first letter is checked, because the order within each source is not fixed here.
  for (int i : {0, 1, 2, 4, 5, 6}) EXPECT_EQ(ids[i][0], 'c') << i;
  for (int i : {3, 7, 8}) EXPECT_EQ(ids[i][0], 'f') << i;
}

TEST_F(WaveBuilderTest, OnRepeatCountsTheLastMonthAndRanksUndatedBelowDated) {
  Json log = Json::array();
  // Three plays would put "old" first, but at 40 days it lies outside the month and must not
  // appear at all.
  for (int i = 0; i < 3; ++i) log.push_back(listen("old", 40, now_));
  log.push_back(listen("a", 2, now_));
  log.push_back(listen("b", std::nullopt, now_));
  log.push_back(listen("c", 1, now_));
  log.push_back(listen("c", 0.5, now_));
  core_.settings["listen_log_v1"] = log.dump();
  // "c" leads with two plays; "a" and "b" have one each, and the dated one goes first.
  EXPECT_EQ(idsOf(await(builder_.onRepeatTracks())), (std::vector<std::string>{"c", "a", "b"}));
  // Nothing younger than 30 days: the last 400 listens count, whatever their age.
  Json old = Json::array();
  old.push_back(listen("x", 50, now_));
  old.push_back(listen("y", 60, now_));
  old.push_back(listen("y", 61, now_));
  core_.settings["listen_log_v1"] = old.dump();
  // "y" has two plays and "x" one, so the count decides even though "x" was played more recently.
  EXPECT_EQ(idsOf(await(builder_.onRepeatTracks())), (std::vector<std::string>{"y", "x"}));
}

TEST_F(WaveBuilderTest, CapsuleCutoffIsFourteenDaysInMilliseconds) {
  // One favourite on each side of the 14 days, and one with no listen at all, which counts as
  // forgotten too.
  core_.favourites = {waveTrack("recent"), waveTrack("forgotten"), waveTrack("never")};
  Json log = Json::array();
  log.push_back(listen("recent", 13, now_));
  log.push_back(listen("forgotten", 20, now_));
  core_.settings["listen_log_v1"] = log.dump();
  auto ids = idsOf(await(builder_.capsuleTracks()));
  // Sorted because the capsule's own order is not part of this check.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"forgotten", "never"}));
}

TEST_F(WaveBuilderTest, CapsuleOfFavouritesAllPlayedTakesTheEarlierLikedHalf) {
  core_.favourites = tracksNamed("f", 5);  // most recently liked first
  Json log = Json::array();
  for (int i = 0; i < 5; ++i) log.push_back(listen("f" + std::to_string(i), 1, now_));
  core_.settings["listen_log_v1"] = log.dump();
  auto ids = idsOf(await(builder_.capsuleTracks()));
  std::sort(ids.begin(), ids.end());
  // With all five played yesterday none is forgotten, so the half liked earliest is taken: 5 / 2 =
  // 2 skips f0 and f1.
  EXPECT_EQ(ids, (std::vector<std::string>{"f2", "f3", "f4"}));
  core_.favourites = {waveTrack("only")};
  core_.settings["listen_log_v1"] = Json::array({listen("only", 1, now_)}).dump();
  // 1 / 2 = 0 skips nothing, so a single favourite still gives a capsule.
  EXPECT_EQ(idsOf(await(builder_.capsuleTracks())), std::vector<std::string>{"only"});
}

TEST_F(WaveBuilderTest, OnRepeatLoaderTopsUpWithFavouritesBelowSix) {
  Json log = Json::array();
  for (int i = 0; i < 5; ++i) log.push_back(listen("p" + std::to_string(i), 1, now_));
  core_.settings["listen_log_v1"] = log.dump();
  // "p0" is already among the listens and must not be added twice; only "fav" can bring the five
  // up to six.
  core_.favourites = {waveTrack("p0"), waveTrack("fav")};
  auto mixes = await(builder_.mixCatalogue());
  auto onRepeat = await(mixes[2].loadTracks());
  ASSERT_EQ(onRepeat.size(), 6u);
  EXPECT_EQ(onRepeat.back().id, "fav");
  log.push_back(listen("p5", 1, now_));
  core_.settings["listen_log_v1"] = log.dump();
  // Six listens need no topping up, so "fav" stays out. The loader reads the log when it is
  // called: the catalogue was made before "p5" was added.
  EXPECT_EQ(await(mixes[2].loadTracks()).size(), 6u);
}

TEST_F(WaveStarter, AStaleStoredMixPlaysAtOnceAndIsRebuiltInTheBackground) {
  // Yesterday's copy by the fixture's clock, so it is stale but can still be played.
  core_.settings["wave_daily_mix_fresh_v1"] = mixJson("2026-12-27", 3);
  auto mixes = await(builder_.mixCatalogue());
  const Mix fresh = mixes[4];
  ASSERT_TRUE(fresh.stale);
  core_.wave = tracksNamed("new", 4);  // signed out: the batches come from the core
  await(builder_.playDailyMix(fresh));
  auto ids = queueIds();
  ASSERT_GE(ids.size(), 3u);
  // Only the first three are compared, since the queue may already hold more than the stored
  // tracks.
  EXPECT_EQ(std::vector<std::string>(ids.begin(), ids.begin() + 3),
            (std::vector<std::string>{"m0", "m1", "m2"}));
  EXPECT_TRUE(controller_.waveMode());
  // The rebuild is not awaited by playDailyMix, so the loop is pumped until today's copy shows up
  // in the store.
  ASSERT_TRUE(pump([&] { return !await(builder_.todayMixTracks("fresh")).empty(); }));
  EXPECT_EQ(idsOf(await(builder_.todayMixTracks("fresh"))).front(), "new0");
}

// An empty load must give exactly one notice and leave the queue alone.
TEST_F(WaveStarter, AMixWithNothingToPlayShowsTheNotice) {
  std::vector<std::string> notices;
  builder_.configure([&] {
    WaveBuilder::Deps d;
    d.wave = wave_.get();
    d.player = [this] { return player_; };
    d.wallMs = [this] { return now_; };
    d.notice = [&](const std::string& t, int) { notices.push_back(t); };
    return d;
  }());
  Mix empty;
  empty.key = "capsule";
  empty.loadTracks = []() -> kit::Task<std::vector<Track>> { co_return std::vector<Track>{}; };
  await(builder_.playDailyMix(empty));
  EXPECT_EQ(notices, std::vector<std::string>{"Не удалось собрать подборку — проверь интернет"});
  EXPECT_TRUE(controller_.queue().empty());
}

TEST_F(WaveStarter, ArtistWaveAsksTheOtherProviderThenPlaysWithItsRadio) {
  std::vector<std::string> asked;
  WaveCore core = core_.core();
  core.artistTracks = [&](std::string provider, std::string name) -> kit::Task<std::vector<Track>> {
    asked.push_back(provider + " " + name);
    // Only one provider knows the artist, which forces the search to go on after an empty answer.
    if (provider == "youtube") co_return tracksNamed("yt", 2);
    co_return std::vector<Track>{};
  };
  WaveService::Deps d;
  d.core = core;
  // A service of its own, with the replaced artistTracks; it is declared before configure because
  // the builder keeps only its address.
  WaveService local(std::move(d));
  builder_.configure([&] {
    WaveBuilder::Deps b;
    b.wave = &local;
    b.player = [this] { return player_; };
    return b;
  }());
  await(builder_.startArtistWave("  Band ", std::nullopt));
  // No provider was named, so SoundCloud is asked first and YouTube after it. The name arrives
  // trimmed.
  EXPECT_EQ(asked, (std::vector<std::string>{"soundcloud Band", "youtube Band"}));
  EXPECT_EQ(queueIds(), (std::vector<std::string>{"yt0", "yt1"}));
  EXPECT_FALSE(controller_.waveMode());
  asked.clear();
  // A name of spaces is empty once trimmed, so no provider is asked.
  await(builder_.startArtistWave("   ", std::nullopt));
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace zevo::ui::testing
