// Wave batches: the request body per option set, the shared plain request,
// the answer's filtering, "wave_cache_v1", the core's fallback, and the
// local candidates with their cache, grace and budget.
#include <gtest/gtest.h>

#include "ui/wave/tests/wave_fixture.h"

namespace zevo::ui::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// These tests drive fetchWave against the fake service, and each starts signed out until it calls
// signIn().
class WaveBatch : public WaveTest {
 protected:
  // `extra` is spliced in after the tracks array and before the closing brace, so a non-empty
  // value has to begin with a comma to keep the body valid JSON.
  void answerTracks(const std::vector<std::string>& ids, const std::string& extra = "") {
    fake_.answer("POST", "/api/music/wave",
                 Reply::json(R"({"tracks":)" + tracksJson(ids) + extra + "}"));
  }
  std::vector<std::string> ids(const std::vector<Track>& ts) {
    std::vector<std::string> out;
    for (const auto& t : ts) out.push_back(t.id);
    return out;
  }
};

TEST_F(WaveBatch, BodyPerOptionSet) {
  signIn();
  answerTracks({"a"});
  wave_->waveMood.set(3);
  wave_->waveCharacter.set(1);
  wave_->waveDurationFilter.set(false);
  struct Case {
    const char* name;
    WaveOptions options;
    int mood, character;
    bool stateless, fresh, candidatesAllowed;
  };
  WaveOptions fresh;
  fresh.freshOnly = true;
  WaveOptions side;
  side.stateless = true;
  side.character = 2;
  WaveOptions moody;
  moody.mood = 7;
  // A set mood or character replaces the shared pair as a whole. The stateless case sets only
  // character 2 and expects mood 0, not the shared 3; the last case sets only mood 7 and expects
  // character 0, with the mood limited to 4. freshOnly sets neither, so the shared 3 and 1 are
  // sent.
  const Case cases[] = {
      {"plain", {}, 3, 1, false, false, true},
      {"freshOnly", fresh, 3, 1, false, true, false},
      {"stateless character 2", side, 0, 2, true, false, true},
      {"mood 7", moody, 4, 0, false, false, true},
  };
  // One stored listen feeds two body fields: the full entry in "recent", with the short keys
  // spelled out and 100 becoming duration_sec 100.0, and "youtube:old" in "heard". MemoryCore has
  // no related tracks for it, so the candidate search finds nothing to send.
  core_.settings["listen_log_v1"] =
      R"([{"s":"youtube","i":"old","t":"Old","a":"Band","w":null,"d":100,"at":1}])";
  for (const auto& c : cases) {
    // Clearing the log lets each case expect exactly one sent body, whatever the cases before it
    // posted.
    fake_.clear_log();
    // The stateless case leaves its entry queued, so the "mood 7" case sends that leftover.
    // Queueing another one regardless would put two entries in play and blur the size check below.
    if (wave_->pendingFeedback().empty())
      wave_->queueWaveFeedback({"youtube", "f", "T", "Skipper", "skip", true, 4.0});
    (void)await(wave_->fetchWave(c.options));
    // Only a stateless request leaves the feedback queued.
    EXPECT_EQ(wave_->pendingFeedback().size(), c.stateless ? 1u : 0u) << c.name;
    auto sent = bodies("/api/music/wave");
    ASSERT_EQ(sent.size(), 1u) << c.name;
    const Json& b = sent[0];
    EXPECT_EQ(b["mood"], c.mood) << c.name;
    EXPECT_EQ(b["character"], c.character) << c.name;
    EXPECT_EQ(b["duration_filter"], false) << c.name;
    EXPECT_EQ(b.contains("stateless"), c.stateless) << c.name;
    EXPECT_EQ(b.contains("fresh_only"), c.fresh) << c.name;
    EXPECT_EQ(b["recent"], Json::parse(R"([{"source":"youtube","id":"old","title":"Old",
        "artist":"Band","artwork":null,"duration_sec":100.0}])"))
        << c.name;
    EXPECT_EQ(b["heard"], Json::parse(R"(["youtube:old"])")) << c.name;
    if (c.stateless) {
      EXPECT_TRUE(b["feedback"].empty()) << c.name;
      EXPECT_TRUE(b["skipped_artists"].empty()) << c.name;
    } else {
      EXPECT_EQ(b["skipped_artists"], Json::parse(R"(["Skipper"])")) << c.name;
      EXPECT_FALSE(b["feedback"].empty()) << c.name;
    }
    EXPECT_FALSE(b.contains("client_candidates")) << c.name;  // no seeds to search from
    EXPECT_FALSE(b.contains("seed")) << c.name;
  }
}

TEST_F(WaveBatch, TwoPlainCallsShareOnePost) {
  signIn();
  // The 100 ms delay keeps the first request in flight while the second call starts, which is the
  // condition for sharing it.
  fake_.answer("POST", "/api/music/wave",
               zevo::test::FakeService::slow(
                   Reply::json(R"({"tracks":)" + tracksJson({"a", "b"}) + "}"), milliseconds(100)));
  auto one = kit::start(wave_->fetchWave());
  auto two = kit::start(wave_->fetchWave());
  ASSERT_TRUE(pump([&] { return one.ready() && two.ready(); }));
  EXPECT_EQ(fake_.requests_to("POST", "/api/music/wave").size(), 1u);
  // Sharing ends with the answer: a call made after both futures are ready posts again, hence two
  // requests in total.
  EXPECT_EQ(ids(await(wave_->fetchWave())), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(fake_.requests_to("POST", "/api/music/wave").size(), 2u);
}

TEST_F(WaveBatch, AnswerFilteringAndTheCache) {
  signIn();
  core_.nope = "youtube:n\n";
  // Two of seven entries survive. The second "a" is a duplicate, "n" is on the nope list, "bad1"
  // makes trackFromLink throw and "e" has no source. "h" falls to the ban carried by this same
  // answer, which must therefore apply before the tracks are filtered, and "Hidden feat. X" still
  // matches the name "Hidden".
  fake_.answer("POST", "/api/music/wave", Reply::json(R"({"tracks":[
      {"source":"youtube","id":"a","title":"A","artist":"Good"},
      {"source":"youtube","id":"a","title":"A","artist":"Good"},
      {"source":"youtube","id":"n","title":"N","artist":"Good"},
      {"source":"youtube","id":"h","title":"H","artist":"Hidden feat. X"},
      {"source":"youtube","id":"bad1","title":"B","artist":"Good"},
      {"source":"","id":"e","title":"E","artist":"Good"},
      {"source":"youtube","id":"d","title":"D","artist":"Good","duration_sec":99}],
      "bans":[{"ak":"h","name":"Hidden"}],"direction_changed":true})"));
  auto got = await(wave_->fetchWave());
  EXPECT_EQ(ids(got), (std::vector<std::string>{"a", "d"}));
  // trackFromLink builds its track with duration 0, so the 99 has to be copied over from the
  // answer.
  EXPECT_EQ(got[1].duration_sec, 99);
  EXPECT_TRUE(wave_->waveDirectionChanged.value());
  // A condition that is never true turns pump into a 20 ms drain, giving a cache write still under
  // way the time to land before the settings are read.
  pump([] { return false; }, 20);
  const Json cache = Json::parse(core_.settings["wave_cache_v1"]);
  EXPECT_EQ(cache.size(), 2u);
  // A cached row is positional: source, id, title, artist, artwork, duration. The answer gave "a"
  // no artwork and no duration, which are stored as null and 0.0.
  EXPECT_EQ(cache[0], Json::parse(R"(["youtube","a","A","Good",null,0.0])"));

  // Options never write the cache.
  core_.settings.erase("wave_cache_v1");
  WaveOptions fresh;
  fresh.freshOnly = true;
  (void)await(wave_->fetchWave(fresh));
  pump([] { return false; }, 20);
  EXPECT_FALSE(core_.settings.count("wave_cache_v1"));
}

TEST_F(WaveBatch, EmptyOrBrokenAnswersFallBackToTheCore) {
  signIn();
  // Only "w1" can pass: "w2" has the banned artist and "n" is on the nope list, so the core's wave
  // goes through the same exclusions as an answer.
  core_.wave = {waveTrack("w1", "Good"), waveTrack("w2", "Hidden"), waveTrack("n", "Good")};
  core_.nope = "youtube:n";
  wave_->waveBans.set({{"h", "Hidden"}});
  // The four shapes are an object without tracks, a track whose id makes trackFromLink throw, an
  // entry that is not an object, and a "tracks" value that is not an array. Each has to end in the
  // fallback and not in an exception.
  const char* answers[] = {R"({})", R"({"tracks":[{"source":"youtube","id":"bad"}]})",
                           R"({"tracks":[1]})", R"({"tracks":"x"})"};
  for (const char* a : answers) {
    fake_.answer("POST", "/api/music/wave", Reply::json(a));
    EXPECT_EQ(ids(await(wave_->fetchWave())), (std::vector<std::string>{"w1"})) << a;
  }
  pump([] { return false; }, 20);
  // A batch taken from the core is not stored, so the cache key must still be absent after all
  // four answers.
  EXPECT_FALSE(core_.settings.count("wave_cache_v1"));
}

TEST_F(WaveBatch, ABanThatLandsWhileTheBatchIsBuiltKeepsTheArtistOut) {
  signIn();
  // Both ways a batch comes: the service's answer, and the core's wave
  // when the answer holds nothing new.
  const struct {
    const char* name;
    const char* answer;
  } cases[] = {
      {"the service's answer",
       R"({"tracks":[{"source":"youtube","id":"h1","title":"H","artist":"Hidden"},
                     {"source":"youtube","id":"g1","title":"G","artist":"Good"}]})"},
      {"the core's wave", R"({"tracks":[]})"},
  };
  core_.wave = {waveTrack("h2", "Hidden"), waveTrack("g2", "Good")};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ban of the previous case is lifted first; otherwise the second case would start with the
    // artist already excluded and would not test the late ban.
    wave_->waveBans.set({});
    fake_.answer("POST", "/api/music/wave",
                 zevo::test::FakeService::slow(Reply::json(c.answer), milliseconds(200)));
    auto batch = kit::start(wave_->fetchWave());
    // Waiting until the request is logged fixes the order: the ban below comes after the body was
    // built and before the delayed answer arrives. It is therefore caught only if bans are read
    // when the batch is filtered, not when the fetch starts.
    ASSERT_TRUE(pump([&] { return !fake_.requests_to("POST", "/api/music/wave").empty(); }));
    wave_->waveBans.set({{"hidden", "Hidden"}});  // the user hid the artist meanwhile
    ASSERT_TRUE(pump([&] { return batch.ready(); }));
    for (const auto& t :
         await([](kit::Future<std::vector<Track>> f) -> kit::Task<std::vector<Track>> {
           co_return co_await std::move(f);
         }(std::move(batch))))
      EXPECT_EQ(t.artist, "Good") << t.id;
    fake_.clear_log();
  }
}

TEST_F(WaveBatch, AFailedRequestKeepsItsFeedbackForTheNextSend) {
  signIn();
  core_.wave = {waveTrack("w1")};
  // The queued 500 is used up by the first request; the standing answer set next serves the
  // second.
  fake_.queue("POST", "/api/music/wave", {zevo::test::FakeService::status(500)});
  answerTracks({"a"});
  wave_->queueWaveFeedback({"youtube", "f", "T", "A", "complete", true, 100.0});
  EXPECT_EQ(ids(await(wave_->fetchWave())), (std::vector<std::string>{"w1"}));
  EXPECT_EQ(wave_->pendingFeedback().size(), 1u);
  EXPECT_EQ(ids(await(wave_->fetchWave())), (std::vector<std::string>{"a"}));
  // The failed request is logged too, so index 1 is the retry, and it carries the entry that the
  // first send did not deliver.
  auto sent = bodies("/api/music/wave");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["feedback"].size(), 1u);
  EXPECT_TRUE(wave_->pendingFeedback().empty());
}

TEST_F(WaveBatch, SignedOutUsesTheCoreAndASeedGivesNothing) {
  core_.wave = {waveTrack("w1"), waveTrack("n")};
  core_.nope = "youtube:n";
  EXPECT_EQ(ids(await(wave_->fetchWave())), (std::vector<std::string>{"w1"}));
  WaveOptions seeded;
  seeded.seed = waveTrack("s");
  // The core still holds "w1" here, but it is not offered for a seeded call: the result is empty,
  // and no request goes out while signed out.
  EXPECT_TRUE(await(wave_->fetchWave(seeded)).empty());
  EXPECT_TRUE(fake_.requests().empty());
  core_.waveFails = true;
  // With no service to ask and no core wave, the core's error reaches the caller and is not turned
  // into an empty list.
  EXPECT_THROW(await(wave_->fetchWave()), std::runtime_error);
}

// --- Local candidates ----------------------------------------------------------------

class WaveCandidates : public WaveTest {
 protected:
  // The search walks this log from its end: r1 seeds for "One", r1b is skipped as the same artist,
  // r2 seeds for "Two", and r3 is never reached. Each list has 20 distinct ids under its own
  // artist, so result sizes show which seeds answered.
  WaveCandidates() {
    core_.settings["listen_log_v1"] = R"([
        {"s":"youtube","i":"r3","a":"Three"},
        {"s":"local","i":"l1","a":"Local"},
        {"s":"youtube","i":"r2","a":"Two"},
        {"s":"youtube","i":"r1b","a":"One"},
        {"s":"youtube","i":"r1","a":"One"}])";
    core_.related["youtube:r1"] = rel("x", 20, "A");
    core_.related["youtube:r2"] = rel("y", 20, "B");
    core_.related["youtube:r3"] = rel("z", 20, "C");
  }
  static std::vector<Track> rel(const std::string& prefix, int n, const std::string& artist) {
    std::vector<Track> out;
    for (int i = 0; i < n; ++i) out.push_back(waveTrack(prefix + std::to_string(i), artist));
    return out;
  }
  int relatedCalls() const {
    return static_cast<int>(std::count_if(core_.calls.begin(), core_.calls.end(),
                                          [](auto& c) { return c.starts_with("related "); }));
  }
  kit::Future<std::vector<Track>> search(int minCount = 36) {
    return kit::start(wave_->localWaveCandidates(milliseconds(1300), minCount));
  }
  // Does no pumping of its own, so the tests wait for ready() before they call it.
  std::vector<Track> take(kit::Future<std::vector<Track>> f) {
    return kit::block_on([](kit::Future<std::vector<Track>> f) -> kit::Task<std::vector<Track>> {
      co_return co_await std::move(f);
    }(std::move(f)));
  }
};

TEST_F(WaveCandidates, SeedsFromTwoRecentArtistsThenFavourites) {
  core_.favourites = {waveTrack("f1", "Fav"), waveTrack("f2", "One")};
  // The two listens yield 40 tracks, short of 100, so the search cannot finish on count and goes
  // on to the favourites. "f1" has no related tracks and adds nothing, which leaves 40.
  auto f = search(100);
  ASSERT_TRUE(pump([&] { return f.ready(); }));
  EXPECT_EQ(take(std::move(f)).size(), 40u);
  std::set<std::string> asked;
  for (const auto& c : core_.calls)
    if (c.starts_with("related ")) asked.insert(c.substr(8));
  // The walk stops after two productive listens (r1, r2); the local listen and
  // the second track of "One" never seed; favourites fill in without "One".
  EXPECT_EQ(asked, (std::set<std::string>{"youtube:r1", "youtube:r2", "youtube:f1"}));
}

TEST_F(WaveCandidates, GraceEndsTheSearch180MillisecondsAfterTwoProductiveSeeds) {
  core_.favourites = {waveTrack("f1", "Fav")};
  // "f1" stays silent for a virtual hour, so the search cannot end by every seed having answered.
  // r1 and r2 already give 40 tracks against the 36 wanted, and only the grace period is left to
  // wait for.
  core_.silent.insert("youtube:f1");
  auto f = search(36);
  clock_.settle();
  // Delivers the two answers without moving virtual time, so the grace starts at virtual time
  // zero; 170 ms is then just inside it and 190 ms just past it.
  pump([] { return false; }, 20);
  EXPECT_FALSE(f.ready());
  advance(milliseconds(170));
  EXPECT_FALSE(f.ready());
  advance(milliseconds(20));
  ASSERT_TRUE(pump([&] { return f.ready(); }, 200));
  EXPECT_EQ(take(std::move(f)).size(), 40u);
}

TEST_F(WaveCandidates, TheBudgetEndsASearchWhoseSeedsDoNotAnswer) {
  core_.related.erase("youtube:r2");
  // Only r1 answers. Its 20 tracks exceed the 10 asked for, but one productive seed does not start
  // the grace, so the search runs to its 1300 ms budget: still open at 1200 ms, done by 1310 ms.
  core_.silent = {"youtube:r2"};
  core_.favourites = {waveTrack("f1", "Fav")};
  core_.silent.insert("youtube:f1");
  auto f = search(10);
  advance(milliseconds(1200));
  EXPECT_FALSE(f.ready());
  advance(milliseconds(110));
  ASSERT_TRUE(pump([&] { return f.ready(); }, 200));
  EXPECT_EQ(take(std::move(f)).size(), 20u);
}

TEST_F(WaveCandidates, NoSeedsNoSearchNothingCached) {
  core_.settings.erase("listen_log_v1");
  auto got = await(wave_->localWaveCandidates(milliseconds(1300), 36));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(relatedCalls(), 0);
}

TEST_F(WaveCandidates, CacheAgesOnTheMonotonicClockWhateverTheWallClockDoes) {
  long long wall = 1'700'000'000'000;
  // configure() gets a fresh Deps with only the core and a wall clock the test can move; the
  // search needs neither the API client nor the player.
  WaveService::Deps d;
  d.core = core_.core();
  d.wallMs = [&] { return wall; };
  wave_->configure(std::move(d));
  auto first = search();
  ASSERT_TRUE(pump([&] { return first.ready(); }));
  const int calls = relatedCalls();
  // The wall clock set back an hour, then forward a day: the cache is 100 s old.
  wall -= 3'600'000;
  advance(seconds(50));
  wall += 86'400'000;
  advance(seconds(50));
  auto again = search();
  ASSERT_TRUE(pump([&] { return again.ready(); }));
  EXPECT_EQ(take(std::move(again)).size(), 40u);
  EXPECT_EQ(relatedCalls(), calls);
  // The cache is now 50 + 50 + 81 = 181 s old by the virtual clock and must be searched again,
  // while at 100 s it was still served.
  advance(seconds(81));
  auto late = search();
  ASSERT_TRUE(pump([&] { return late.ready(); }));
  EXPECT_GT(relatedCalls(), calls);
}

TEST_F(WaveCandidates, ABanMadeAfterCachingFiltersTheCachedList) {
  auto first = search();
  ASSERT_TRUE(pump([&] { return first.ready(); }));
  EXPECT_EQ(take(std::move(first)).size(), 40u);
  // The cached 40 tracks are filtered on the way out: the ban removes the 20 by "A" and the nope
  // line removes "y0", leaving 19 without a new search.
  wave_->waveBans.set({{"a", "A"}});
  core_.nope = "youtube:y0\n";
  auto cached = await(wave_->localWaveCandidates(milliseconds(1300), 36));
  EXPECT_EQ(cached.size(), 19u);
  for (const auto& t : cached) {
    EXPECT_NE(t.artist, "A");
    EXPECT_NE(t.id, "y0");
  }
}

TEST_F(WaveCandidates, ClientCandidatesSkipHeardAndKeepOnlySecureArtwork) {
  core_.related["youtube:r1"][0].artwork = "https://img/x0.jpg";
  core_.related["youtube:r1"][1].artwork = "http://img/x1.jpg";
  const auto recent = await(wave_->recentListens(24)).recent;
  // The second argument holds the heard keys: "y0" drops out of the 40 found, which leaves 39.
  // "x1" counts among them, since a plain http artwork costs a track only its artwork field.
  auto out = await(wave_->buildClientCandidates({}, {"youtube:y0"}, {}, recent, std::nullopt));
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.size(), 39u);
  for (const auto& c : out) EXPECT_NE(c["id"], "y0");
  // Starts false so that the test also fails when "x0" is missing from the list altogether.
  bool secure = false;
  for (const auto& c : out) {
    if (c["id"] == "x0") secure = c["artwork"] == "https://img/x0.jpg";
    if (c["id"] == "x1") {
      EXPECT_FALSE(c.contains("artwork"));
    }
  }
  EXPECT_TRUE(secure);
}

}  // namespace
}  // namespace zevo::ui::testing
