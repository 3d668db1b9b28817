// NativeAudioPlayer and NativeAudioPlatform against the scripted engine on
// the virtual clock.
#include "ui/player/native_audio_platform.h"
#include "ui/player/tests/player_test_support.h"

namespace zevo::ui::test {
namespace {

using std::chrono::milliseconds;

// Gives each test a player on deck 0 of a scripted engine. The engine is declared first because
// the player is constructed with it and must be destroyed before it.
class NativePlayer : public PlayerTest {
 protected:
  FakeAudioEngine engine_;
  NativeAudioPlayer player_{"p", 0, engine_, AudioEffects{}};
};

// An empty load sends no stop while the deck has never been used, and one stop after a real load.
TEST_F(NativePlayer, EmptyLoadIsIdleAndStopsOnlyAUsedDeck) {
  EXPECT_FALSE(run(player_.load({})));
  EXPECT_EQ(player_.state(), ProcessingState::idle);
  EXPECT_EQ(engine_.count("stop"), 0);
  run(player_.load(tracks(1)));
  EXPECT_FALSE(run(player_.load({})).has_value());
  EXPECT_EQ(engine_.count("stop 0"), 1);
}

// With three tracks, index 9 becomes 2 and -4 becomes 0. The duration is the fake engine's default
// of 200 s, in microseconds.
TEST_F(NativePlayer, InitialIndexIsClampedAndDurationAnswered) {
  auto d = run(player_.load(tracks(3), Micros{0}, 9));
  EXPECT_EQ(player_.currentIndex(), 2);
  EXPECT_EQ(d, Micros(200'000'000));
  EXPECT_EQ(player_.state(), ProcessingState::ready);
  run(player_.load(tracks(3), Micros{0}, -4));
  EXPECT_EQ(player_.currentIndex(), 0);
}

// Seeking to 500 s in a 200 s track lands on its end, and a negative position on 0.
TEST_F(NativePlayer, SeekIsClampedToTheSource) {
  run(player_.load(tracks(1)));
  run(player_.seek(Micros(500'000'000)));
  EXPECT_EQ(player_.position(), Micros(200'000'000));
  run(player_.seek(Micros(-5)));
  EXPECT_EQ(player_.position(), Micros{0});
}

// The limit of 1.5 applies after volume and gain are multiplied: 6 dB is a factor of about 1.9953,
// cut to 1.5 at full volume, but 0.9976 at half volume. Limiting the gain first would give 0.75.
TEST_F(NativePlayer, EnhancerGainIsClampedAtTheEngine) {
  run(player_.setEffectEnabled(AudioEffectType::loudnessEnhancer, true));
  run(player_.setEnhancerGain(6));
  EXPECT_EQ(engine_.calls.back(), "volume 0 1.5000");
  run(player_.setVolume(0.5));
  EXPECT_EQ(engine_.calls.back(), "volume 0 0.9976");
}

// The 50 ms load delay keeps the first load open while the second starts. The first must then fail
// with "abort", and the track list must be the second one's.
TEST_F(NativePlayer, ASecondLoadSupersedesTheFirst) {
  engine_.loadDelay = milliseconds(50);
  auto first = kit::start(player_.load(tracks(2, 200, "a")));
  auto second = run(player_.load(tracks(2, 200, "b")));
  EXPECT_TRUE(second);
  ASSERT_TRUE(first.ready());
  try {
    kit::block_on([](kit::Future<std::optional<Micros>> f) -> kit::Task<void> {
      co_await std::move(f);
    }(std::move(first)));
    ADD_FAILURE() << "the first load answered";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.code(), "abort");
    EXPECT_STREQ(e.what(), "abort: Loading interrupted");
  }
  EXPECT_EQ(player_.sources().front().id, "b0");
}

// The fake engine refuses locations containing "bad"; the player must turn that into a load_error
// carrying the index of the track.
TEST_F(NativePlayer, FailedLoadAnswersLoadError) {
  auto bad = tracks(1);
  bad[0].url = "/music/bad.mp3";
  try {
    run(player_.load(bad));
    ADD_FAILURE();
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.code(), "load_error");
    EXPECT_EQ(e.index(), 0);
  }
  EXPECT_EQ(player_.state(), ProcessingState::idle);
}

// The engine reports not playing right after play. At 400 ms the player still holds to its own
// state; by 700 ms it accepts the engine's report.
TEST_F(NativePlayer, PlayIsNotUndoneByAPollWithinTheGrace) {
  run(player_.load(tracks(1)));
  run(player_.play());
  engine_.decks[0].playing = false;  // the engine has not started yet
  advanceMs(400);
  EXPECT_TRUE(player_.playing());
  advanceMs(300);
  EXPECT_FALSE(player_.playing());
}

// Each track lasts 2 s, so the first 2.5 s reach the second track and the next 2.5 s run past its
// end, where the position stays at 2 s.
TEST_F(NativePlayer, EndOfTrackAdvancesThenCompletes) {
  engine_.durations = {{"/music/t0.mp3", 2}, {"/music/t1.mp3", 2}};
  run(player_.load(tracks(2)));
  run(player_.play());
  advanceMs(2500);
  EXPECT_EQ(player_.currentIndex(), 1);
  EXPECT_TRUE(player_.playing());
  advanceMs(2500);
  EXPECT_EQ(player_.state(), ProcessingState::completed);
  EXPECT_FALSE(player_.playing());
  EXPECT_EQ(player_.position(), Micros(2'000'000));
}

// Repeating one track seeks deck 0 back to the start and keeps the index, though a second track is
// there.
TEST_F(NativePlayer, LoopOneRestartsTheTrack) {
  engine_.durations = {{"/music/t0.mp3", 2}};
  run(player_.load(tracks(2)));
  player_.setLoopMode(RepeatMode::one);
  run(player_.play());
  advanceMs(2500);
  EXPECT_EQ(player_.currentIndex(), 0);
  EXPECT_GE(engine_.count("seek 0 0.0"), 1);
  EXPECT_TRUE(player_.playing());
}

// In the order 0, 2, 1 track 2 follows 0, and track 1 is last, so nothing follows until repeat all
// wraps to 0. An order of two for three tracks is ignored, and 1 is followed by 2.
TEST_F(NativePlayer, NextIndexFollowsLoopAndShuffleOrder) {
  run(player_.load(tracks(3)));
  EXPECT_EQ(player_.nextIndex(), 1);
  player_.setShuffleOrder({0, 2, 1}, true);
  EXPECT_EQ(player_.nextIndex(), 2);
  run(player_.seek(Micros{0}, 1));
  EXPECT_EQ(player_.nextIndex(), std::nullopt);
  player_.setLoopMode(RepeatMode::all);
  EXPECT_EQ(player_.nextIndex(), 0);
  player_.setShuffleOrder({0, 1}, true);  // another length: plain order
  EXPECT_EQ(player_.nextIndex(), 2);
}

// The end of the range is exclusive: removing 1 to 3 from t0..t3 leaves t0 and t3, and index 1 now
// means t3. Removing the rest leaves no index.
TEST_F(NativePlayer, RemovingTheCurrentRangeOpensTheNextSource) {
  run(player_.load(tracks(4), Micros{0}, 1));
  run(player_.removeSources(1, 3));
  EXPECT_EQ(player_.currentIndex(), 1);
  EXPECT_EQ(player_.sources()[1].id, "t3");
  run(player_.removeSources(0, 2));
  EXPECT_EQ(player_.state(), ProcessingState::idle);
  EXPECT_FALSE(player_.currentIndex());
}

// A gain of 30 is held at 12. Switching the equaliser off sends zeros to the engine but keeps the
// stored 12, and setting band 7, which does not exist, changes nothing.
TEST_F(NativePlayer, EqualiserBandsAreClampedAndSwitchable) {
  run(player_.setBandGain(0, 30));
  EXPECT_EQ(engine_.calls.back(), "eq 0 12.0 0.0 0.0");
  run(player_.setEffectEnabled(AudioEffectType::equalizer, false));
  EXPECT_EQ(engine_.calls.back(), "eq 0 0.0 0.0 0.0");
  run(player_.setBandGain(7, 3));
  EXPECT_EQ(player_.equalizerParameters().bands[0].gainDb, 12);
  EXPECT_EQ(player_.equalizerParameters().bands[2].centerHz, 8000);
}

// The third player shares deck 1 with the second, and disposing "a" frees deck 0 for "d".
// Disposing all stops deck 1 once, although two players loaded on it.
TEST_F(PlayerTest, PlatformSharesTheTwoDecks) {
  FakeAudioEngine engine;
  NativeAudioPlatform platform(engine);
  auto a = run(platform.init("a", {}));
  auto b = run(platform.init("b", {}));
  auto c = run(platform.init("c", {}));
  EXPECT_EQ(a->handle(), 0);
  EXPECT_EQ(b->handle(), 1);
  EXPECT_EQ(c->handle(), 1);
  run(platform.disposePlayer("a"));
  auto d = run(platform.init("d", {}));
  EXPECT_EQ(d->handle(), 0);
  run(b->load(tracks(1)));
  run(c->load(tracks(1)));
  run(platform.disposeAllPlayers());
  EXPECT_EQ(engine.count("stop 1"), 1);
  EXPECT_TRUE(b->disposed());
}

// Using an id again disposes its former player and stops the deck, which the new player then gets.
TEST_F(PlayerTest, ReinitDisposesTheOldPlayerAndStopsItsFreedDeck) {
  FakeAudioEngine engine;
  NativeAudioPlatform platform(engine);
  auto a = run(platform.init("a", {}));
  run(a->load(tracks(1)));
  auto again = run(platform.init("a", {}));
  EXPECT_TRUE(a->disposed());
  EXPECT_EQ(engine.count("stop 0"), 1);
  EXPECT_EQ(again->handle(), 0);
}

}  // namespace
}  // namespace zevo::ui::test
