// The wave state mirror and bans, the feedback queue with its flush and the
// streak, and the wave preferences, against the fake service on the
// virtual clock.
#include <gtest/gtest.h>

#include "ui/wave/tests/wave_fixture.h"

namespace zevo::ui::testing {
namespace {

// The key is lower case with ё folded to е, spaces trimmed and runs of them joined, and everything
// from the first separator on cut off. A comma at the very start cuts nothing, so ", Artist" keeps
// it, and "x" separates only as a word of its own: "Nordx Sud" stays whole.
TEST(WaveRules, NormalizeArtistKeyTable) {
  const std::pair<const char*, const char*> cases[] = {
      {"  Ёжик feat. Сова ", "ежик"},
      {"Alpha, The Band", "alpha"},
      {", Artist", ", artist"},
      {"Nord x Sud", "nord"},
      {"Nordx Sud", "nordx sud"},
      {"Night   Owls", "night owls"},
      {"A & B", "a"},
      {"Solo ft. Guest", "solo"},
      {"", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalizeArtistKey(in), want) << in;
}

// Entries that are not objects are skipped, as the 5 is. A missing name takes the key, so
// {"ak":"x"} gives x twice, and an empty object still yields a ban with both fields empty. A key
// or name of the wrong type throws instead of being skipped.
TEST(WaveRules, ParseBansTable) {
  auto bans = parseWaveBans(Json::parse(R"([{"ak":"x"}, 5, {"ak":"k","name":"Band"}, {}])"));
  EXPECT_EQ(bans, (std::vector<WaveBan>{{"x", "x"}, {"k", "Band"}, {"", ""}}));
  EXPECT_TRUE(parseWaveBans(Json::array()).empty());
  EXPECT_THROW(parseWaveBans(Json::parse(R"([{"ak":3}])")), std::invalid_argument);
  EXPECT_THROW(parseWaveBans(Json::parse(R"([{"name":[]}])")), std::invalid_argument);
}

// Either the "source:id" key or the artist's key is enough to exclude a track. Artists are
// compared as whole normalised keys, so "Bandit" passes while "band" is banned.
TEST(WaveRules, ExclusionByKeyAndArtist) {
  const std::set<std::string> nope{"youtube:a"}, banned{"band"};
  EXPECT_TRUE(isExcludedFromWave(waveTrack("a", "Other"), nope, {}));
  EXPECT_TRUE(isExcludedFromWave(waveTrack("b", "Band feat. X"), nope, banned));
  EXPECT_FALSE(isExcludedFromWave(waveTrack("c", "  "), nope, banned));  // empty key never banned
  EXPECT_FALSE(isExcludedFromWave(waveTrack("d", "Bandit"), nope, banned));
  EXPECT_EQ(nopeKeysFromText(" youtube:a \n\n soundcloud:b\r\n"),
            (std::set<std::string>{"youtube:a", "soundcloud:b"}));
  // A ban whose name differs from its key is matched by the name.
  EXPECT_EQ(bannedArtistKeysOf({{"zz", "Ёлка"}, {"q", " "}}), (std::set<std::string>{"елка"}));
}

class WaveState : public WaveTest {};

// The streak is listed as current, best, misses, tier and next step. An absent key keeps its
// value. A text or null warm turns it off, and a count must be a number, so 12.0 gives 12 and "12"
// is ignored. A best on its own changes nothing; beside a null streak and tier 1 it becomes 20
// while the current stays 5.
TEST_F(WaveState, ApplyTable) {
  struct Case {
    const char* state;
    bool warm;
    int count;
    WaveStreak streak;
  };
  // Each case starts from warm true, count 4, streak (5, 9).
  const Case cases[] = {
      {R"({})", true, 4, {5, 9}},
      {R"({"warm":"yes"})", false, 4, {5, 9}},
      {R"({"warm":null})", false, 4, {5, 9}},
      {R"({"listened_count":12.0})", true, 12, {5, 9}},
      {R"({"listened_count":"12"})", true, 4, {5, 9}},
      {R"({"streak_tier":2})", true, 4, {5, 9, 0, 2, 0}},
      {R"({"streak":3,"streak_best":12})", true, 4, {3, 12}},
      {R"({"streak_best":12})", true, 4, {5, 9}},
      {R"({"streak":null,"streak_tier":1,"streak_best":20})", true, 4, {5, 20, 0, 1, 0}},
      {R"({"streak":4,"streak_misses":1,"streak_tier":3,"streak_next_at":10})", true, 4,
       {4, 9, 1, 3, 10}},
      // Misses and the next step ride only with a streak or a tier.
      {R"({"streak_misses":2,"streak_next_at":8})", true, 4, {5, 9}},
  };
  for (const auto& c : cases) {
    wave_->waveWarm.set(true);
    wave_->waveListenedCount.set(4);
    wave_->waveStreak.set({5, 9});
    wave_->applyWaveState(Json::parse(c.state));
    EXPECT_EQ(wave_->waveWarm.value(), c.warm) << c.state;
    EXPECT_EQ(wave_->waveListenedCount.value(), c.count) << c.state;
    EXPECT_EQ(wave_->waveStreak.value(), c.streak) << c.state;
  }
}

// The state is applied key by key and is not rolled back: warm and the count are already set when
// the bad best throws, and the bans, read after the streak, are not reached. The empty list would
// otherwise have cleared "Keep".
TEST_F(WaveState, MalformedStreakKeepsEarlierKeysAndSkipsBans) {
  wave_->waveBans.set({{"k", "Keep"}});
  EXPECT_THROW(wave_->applyWaveState(Json::parse(
                   R"({"warm":true,"listened_count":8,"streak":3,"streak_best":"one","bans":[]})")),
               std::invalid_argument);
  EXPECT_TRUE(wave_->waveWarm.value());
  EXPECT_EQ(wave_->waveListenedCount.value(), 8);
  EXPECT_EQ(wave_->waveBans.value().size(), 1u);
}

// dropped_ records the lists handed to the queue trim. The banned key comes from the name, so
// "Band" gives "band" and the ak "a" plays no part.
TEST_F(WaveState, BansReplaceTheListAndTrimTheQueue) {
  wave_->applyWaveState(Json::parse(R"({"bans":[{"ak":"a","name":"Band"}]})"));
  ASSERT_EQ(dropped_.size(), 1u);
  EXPECT_EQ(dropped_[0], (std::vector<WaveBan>{{"a", "Band"}}));
  EXPECT_EQ(wave_->bannedArtistKeys(), (std::set<std::string>{"band"}));
  wave_->applyWaveState(Json::parse(R"({"bans":[]})"));
  EXPECT_TRUE(wave_->waveBans.value().empty());
}

// Signed out, the fetch returns without a request, so the resource set here is not asked for until
// signIn().
TEST_F(WaveState, FetchStateSignedInAndOut) {
  fake_.resource("/api/music/wave/state",
                 R"({"warm":true,"listened_count":30,"bans":[{"ak":"b"}]})");
  await(wave_->fetchWaveState());
  EXPECT_TRUE(fake_.requests_to("GET", "/api/music/wave/state").empty());
  signIn();
  await(wave_->fetchWaveState());
  EXPECT_TRUE(wave_->waveWarm.value());
  EXPECT_EQ(wave_->waveListenedCount.value(), 30);
  EXPECT_EQ(wave_->waveBans.value(), (std::vector<WaveBan>{{"b", "b"}}));
  // A failing answer changes nothing and does not throw.
  fake_.queue("GET", "/api/music/wave/state", {zevo::test::FakeService::status(500)});
  await(wave_->fetchWaveState());
  EXPECT_EQ(wave_->waveListenedCount.value(), 30);
}

// The request carries both the name and the ak with unban set, and the local list ends up as the
// answer's, here empty.
TEST_F(WaveState, UnhideSendsTheBanRequest) {
  signIn();
  fake_.answer("POST", "/api/music/wave/ban", Reply::json(R"({"bans":[]})"));
  wave_->waveBans.set({{"b", "Band"}});
  await(wave_->unhideArtist("b", "Band"));
  auto sent = bodies("/api/music/wave/ban");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], Json::parse(R"({"artist":"Band","ak":"b","unban":true})"));
  EXPECT_TRUE(wave_->waveBans.value().empty());
  EXPECT_TRUE(dropped_.empty());  // unhiding never touches the queue
}

// --- Feedback ----------------------------------------------------------------

WaveFeedback fb(const std::string& id, const std::string& outcome, bool inWave = true,
                std::optional<double> sec = std::nullopt) {
  return WaveFeedback{"youtube", id, "T", "Artist " + id, outcome, inWave, sec};
}

// Ids 0 to 50 make 51 items, so the oldest, "0", is pushed out and "1" leads.
TEST_F(WaveState, QueueKeepsTheNewestFifty) {
  for (int i = 0; i < 51; ++i) wave_->queueWaveFeedback(fb(std::to_string(i), "skip"));
  auto items = wave_->pendingFeedback();
  ASSERT_EQ(items.size(), 50u);
  EXPECT_EQ(items.front()["id"], "1");
  EXPECT_EQ(items.back()["id"], "50");
  // Two more push out two, so x and y sit at 48 and 49. A listened time of 0 is left out of the
  // item.
  wave_->queueWaveFeedback(fb("x", "partial", true, 0.0));
  wave_->queueWaveFeedback(fb("y", "partial", true, 12.5));
  items = wave_->pendingFeedback();
  EXPECT_FALSE(items[48].contains("listened_sec"));
  EXPECT_EQ(items[49]["listened_sec"], 12.5);
}

TEST_F(WaveState, StreakTransitions) {
  struct Step {
    const char* outcome;
    bool inWave;
    WaveStreak after;
  };
  // Misses 2, tier 1, next step at 10: a broken run zeroes misses and tier
  // with the streak; the next step and the best stay.
  wave_->waveStreak.set({4, 5, 2, 1, 10});
  // Only a complete inside the wave adds one, and the best follows once passed: 4 to 5 leaves it
  // at 5, 5 to 6 lifts it to 6. Partial, like and the outcomes outside the wave change nothing,
  // while skip, dislike and ban in the wave break the run.
  const Step steps[] = {
      {"complete", true, {5, 5, 2, 1, 10}},  {"complete", true, {6, 6, 2, 1, 10}},
      {"partial", true, {6, 6, 2, 1, 10}},   {"complete", false, {6, 6, 2, 1, 10}},
      {"like", true, {6, 6, 2, 1, 10}},      {"skip", true, {0, 6, 0, 0, 10}},
      {"complete", true, {1, 6, 0, 0, 10}},  {"dislike", true, {0, 6, 0, 0, 10}},
      {"complete", true, {1, 6, 0, 0, 10}},  {"ban", true, {0, 6, 0, 0, 10}},
      {"skip", false, {0, 6, 0, 0, 10}},
  };
  // The steps run on from one another without a reset, so each expected value depends on the rows
  // before it.
  for (const auto& s : steps) {
    wave_->updateWaveStreak(s.outcome, s.inWave);
    EXPECT_EQ(wave_->waveStreak.value(), s.after) << s.outcome << " " << s.inWave;
  }
}

// Each outcome starts the 150 ms wait over: the second comes at 100, so at 240 nothing has left,
// and at 260 both go in one request.
TEST_F(WaveState, FlushLeavesOneHundredFiftyMillisecondsAfterTheLastEvent) {
  signIn();
  fake_.answer("POST", "/api/music/wave/feedback",
               Reply::json(R"({"streak":7,"streak_best":9,"direction_changed":true})"));
  wave_->queueWaveFeedback(fb("a", "complete", true, 200));
  wave_->updateWaveStreak("complete", true);
  advance(std::chrono::milliseconds(100));
  wave_->queueWaveFeedback(fb("b", "skip", true, 3));
  wave_->updateWaveStreak("skip", true);
  advance(std::chrono::milliseconds(140));
  EXPECT_TRUE(fake_.requests_to("POST", "/api/music/wave/feedback").empty());
  advance(std::chrono::milliseconds(20));
  ASSERT_TRUE(pump([&] { return wave_->pendingFeedback().empty(); }));
  auto sent = bodies("/api/music/wave/feedback");
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0]["feedback"].size(), 2u);
  EXPECT_EQ(sent[0]["feedback"][0],
            Json::parse(R"({"source":"youtube","id":"a","title":"T","artist":"Artist a",
                            "outcome":"complete","in_wave":true,"listened_sec":200.0})"));
  // The skip had set the current streak to 0; the answer's 7 and 9 replace the local count.
  EXPECT_EQ(wave_->waveStreak.value(), (WaveStreak{7, 9}));
  EXPECT_TRUE(wave_->waveDirectionChanged.value());
}

TEST_F(WaveState, InFlightItemsAreNotResentAndAFailureRidesTheNextSend) {
  signIn();
  // The first answer is a 503 held back for 200 ms, which keeps its item in flight while the
  // second flush starts.
  fake_.queue("POST", "/api/music/wave/feedback",
              {zevo::test::FakeService::slow(zevo::test::FakeService::status(503),
                                             std::chrono::milliseconds(200)),
               Reply::json("{}")});
  wave_->queueWaveFeedback(fb("a", "skip"));
  auto first = kit::start(wave_->flushWaveFeedback());
  // Waits until the first flush is really under way; b queued any sooner could leave in the same
  // request as a.
  ASSERT_TRUE(pump([&] { return fake_.requests().size() >= 1 || wave_->feedbackInFlight() == 1; }));
  wave_->queueWaveFeedback(fb("b", "complete"));
  auto second = kit::start(wave_->flushWaveFeedback());
  ASSERT_TRUE(pump([&] { return first.ready() && second.ready(); }));
  auto sent = bodies("/api/music/wave/feedback");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["feedback"].size() + sent[1]["feedback"].size(), 2u);  // none twice
  // The failed item stays and leaves with the next outcome's flush.
  ASSERT_EQ(wave_->pendingFeedback().size(), 1u);
  fake_.answer("POST", "/api/music/wave/feedback", Reply::json("{}"));
  wave_->queueWaveFeedback(fb("c", "complete"));
  wave_->updateWaveStreak("complete", true);
  advance(std::chrono::milliseconds(150));
  ASSERT_TRUE(pump([&] { return wave_->pendingFeedback().empty(); }));
  sent = bodies("/api/music/wave/feedback");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2]["feedback"].size(), 2u);
}

// The wait runs out, but the flush sends nothing without a session, and the item is kept rather
// than lost.
TEST_F(WaveState, SignedOutFeedbackWaitsForASignIn) {
  wave_->queueWaveFeedback(fb("a", "skip"));
  wave_->updateWaveStreak("skip", true);
  advance(std::chrono::milliseconds(200));
  EXPECT_TRUE(fake_.requests().empty());
  EXPECT_EQ(wave_->pendingFeedback().size(), 1u);
}

// Each value is first moved off its default, so the checks cannot pass on untouched state. The
// reset also reaches the stored batch cache, not just memory.
TEST_F(WaveState, ResetClearsEverything) {
  wave_->queueWaveFeedback(fb("a", "skip"));
  wave_->applyWaveState(
      Json::parse(R"({"warm":true,"listened_count":3,"streak":2,"bans":[{"ak":"b"}]})"));
  wave_->waveDirectionChanged.set(true);
  core_.settings["wave_cache_v1"] = "[[]]";
  await(wave_->resetWaveState());
  EXPECT_TRUE(wave_->pendingFeedback().empty());
  EXPECT_FALSE(wave_->waveWarm.value());
  EXPECT_EQ(wave_->waveListenedCount.value(), 0);
  EXPECT_EQ(wave_->waveStreak.value(), WaveStreak{});
  EXPECT_TRUE(wave_->waveBans.value().empty());
  EXPECT_FALSE(wave_->waveDirectionChanged.value());
  EXPECT_EQ(core_.settings["wave_cache_v1"], "");
}

// --- Preferences ----------------------------------------------------------------

TEST_F(WaveState, SettersClampAndStore) {
  // Mood runs from 0 to 4 and character from 0 to 3. Values outside are pulled to the nearest end
  // before they are stored as decimal text, so 7 is stored as "4" and -2 as "0".
  await(wave_->setWaveMood(7));
  EXPECT_EQ(wave_->waveMood.value(), 4);
  EXPECT_EQ(core_.settings["wave_mood_v1"], "4");
  await(wave_->setWaveMood(-2));
  EXPECT_EQ(core_.settings["wave_mood_v1"], "0");
  await(wave_->setWaveCharacter(5));
  EXPECT_EQ(core_.settings["wave_character_v1"], "3");
  await(wave_->setWaveDurationFilter(false));
  EXPECT_EQ(core_.settings["wave_dur_filter_v1"], "0");
  // A failing store keeps the new value for this run.
  core_.failingKeys.insert("wave_show_streak_v1");
  await(wave_->setWaveShowStreak(true));
  EXPECT_TRUE(wave_->waveShowStreak.value());
  EXPECT_STREQ(waveMoodLabel(9), "Любое");
  EXPECT_STREQ(waveCharacterLabel(-1), "Всё");
  EXPECT_STREQ(waveMoodLabel(2), "Бодрое");
  EXPECT_EQ(waveMoodOptions().size(), 5u);
  EXPECT_EQ(waveCharacterOptions().size(), 4u);
}

// Missing or unreadable numbers fall back to 0 and others are clamped, so "9" gives 4 and "-3"
// gives 0. The switches react to "0" and "1" but not to words: with "false" the duration filter
// stays on, and with "true" the streak stays hidden.
TEST_F(WaveState, RestoreTable) {
  struct Case {
    std::map<std::string, std::string> stored;
    int mood, character;
    bool filter, streak;
  };
  const Case cases[] = {
      {{}, 0, 0, true, false},
      {{{"wave_mood_v1", "abc"}, {"wave_character_v1", ""}}, 0, 0, true, false},
      {{{"wave_mood_v1", "9"}, {"wave_character_v1", "2"}}, 4, 2, true, false},
      {{{"wave_mood_v1", "-3"}, {"wave_dur_filter_v1", "false"}, {"wave_show_streak_v1", "true"}},
       0,
       0,
       true,
       false},
      {{{"wave_dur_filter_v1", "0"}, {"wave_show_streak_v1", "1"}}, 0, 0, false, true},
  };
  for (const auto& c : cases) {
    core_.settings = c.stored;
    // No case expects 3, so a restore that left the mood alone when its key is missing would show.
    wave_->waveMood.set(3);
    await(wave_->restoreWavePrefs());
    EXPECT_EQ(wave_->waveMood.value(), c.mood);
    EXPECT_EQ(wave_->waveCharacter.value(), c.character);
    EXPECT_EQ(wave_->waveDurationFilter.value(), c.filter);
    EXPECT_EQ(wave_->waveShowStreak.value(), c.streak);
  }
  EXPECT_EQ(std::count_if(core_.calls.begin(), core_.calls.end(),
                          [](const std::string& c) { return c.starts_with("set "); }),
            0);  // nothing written back
  // A failing read stops the rest.
  core_.settings = {{"wave_mood_v1", "2"}, {"wave_dur_filter_v1", "0"}};
  // Mood is read first and gets its 2. The character read fails and ends the restore, so the
  // filter keeps true although "0" is stored.
  core_.failingKeys.insert("wave_character_v1");
  wave_->waveCharacter.set(1);
  wave_->waveDurationFilter.set(true);
  await(wave_->restoreWavePrefs());
  EXPECT_EQ(wave_->waveMood.value(), 2);
  EXPECT_EQ(wave_->waveCharacter.value(), 1);
  EXPECT_TRUE(wave_->waveDurationFilter.value());
}

// The fetch is handed to the caller as a function instead of being started, so the caller decides
// when it runs. Signed out, the scheduler is not called and later stays empty.
TEST_F(WaveState, RestoreStartsTheStateFetchOnlyWhenLetAndSignedIn) {
  fake_.resource("/api/music/wave/state", R"({"listened_count":5})");
  std::function<void()> later;
  await(wave_->restoreWavePrefs([&](std::function<void()> fn) { later = std::move(fn); }));
  EXPECT_FALSE(later);  // signed out: no fetch at all
  signIn();
  await(wave_->restoreWavePrefs([&](std::function<void()> fn) { later = std::move(fn); }));
  ASSERT_TRUE(later);
  pump([] { return false; }, 30);
  EXPECT_TRUE(fake_.requests_to("GET", "/api/music/wave/state").empty());
  later();
  ASSERT_TRUE(pump([&] { return wave_->waveListenedCount.value() == 5; }));
}

}  // namespace
}  // namespace zevo::ui::testing
