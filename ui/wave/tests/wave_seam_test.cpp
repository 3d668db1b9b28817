// My Wave behind the playback controller: the real PlayerController on the
// scripted engine takes its refills from fetchWave and reports its listens
// and dislikes through the feedback queue.
#include <gtest/gtest.h>

#include "ui/player/tests/fake_audio_engine.h"
#include "ui/wave/tests/wave_fixture.h"

namespace zevo::ui::testing {
namespace {

using std::chrono::milliseconds;

// The program's player services for My Wave, the core's part in memory.
class SeamServices : public PlayerServices {
 public:
  SeamServices(WaveService& wave, MemoryCore& core) : wave_(wave), core_(core) {}
  // Refills go through the real WaveService, so they reach the fake service as requests the tests
  // can count.
  kit::Task<std::vector<Track>> fetchWave() override { co_return co_await wave_.fetchWave(); }
  void queueWaveFeedback(WaveFeedback f) override { wave_.queueListenFeedback(f); }
  // Takes the core's place: the key goes into the nope text as one "source:id" line, such as
  // "youtube:a", the form the exclusion rules compare with.
  kit::Task<void> markNotInterested(std::string source, std::string id) override {
    core_.nope += source + ":" + id + "\n";
    co_return;
  }

 private:
  WaveService& wave_;
  MemoryCore& core_;
};

Track playable(const std::string& id, const std::string& artist = "Band") {
  return Track{"youtube", id, "T " + id, artist, std::nullopt, 200, "/music/" + id + ".mp3"};
}

class WaveSeam : public WaveTest {
 protected:
  // The player lambda reads player_ at each call, and the service is configured again so that bans
  // act on this controller's queue. init() finishes before a test body starts.
  WaveSeam() {
    player_ = &controller_;
    installPlayerController(&controller_);
    WaveService::Deps d;
    d.api = client_.get();
    d.core = core_.core();
    d.player = [this] { return player_; };
    wave_->configure(std::move(d));  // the real queue trim
    await(controller_.init());
  }
  // The destructor body runs before the members go, so the installed pointer is cleared while
  // controller_ still exists.
  ~WaveSeam() override { installPlayerController(nullptr); }
  void playWave(std::vector<Track> q) {
    PlayQueueOptions o;
    o.wave = true;
    await(controller_.playQueue(std::move(q), 0, o));
  }
  std::vector<std::string> queueIds() {
    std::vector<std::string> out;
    for (const auto& t : controller_.queue()) out.push_back(t.id);
    return out;
  }

  zevo::ui::test::FakeAudioEngine engine_;
  SeamServices services_{*wave_, core_};
  PlayerController controller_{engine_, services_};
};

// Six tracks with the first playing leave five, which is enough to start a refill. The batch
// brings three, but q1 is already queued, so the queue grows from 6 to 8.
TEST_F(WaveSeam, FiveLeftAsksFetchWaveOnceAndAppends) {
  signIn();
  fake_.answer("POST", "/api/music/wave",
               Reply::json(R"({"tracks":)" + tracksJson({"n1", "n2", "q1"}) + "}"));
  playWave({playable("q0"), playable("q1"), playable("q2"), playable("q3"), playable("q4"),
            playable("q5")});
  ASSERT_TRUE(pump([&] { return controller_.queue().size() >= 8; }));
  // More virtual time gives a second refill the chance to show before the requests are counted.
  advance(milliseconds(500));
  EXPECT_EQ(fake_.requests_to("POST", "/api/music/wave").size(), 1u);
  EXPECT_EQ(queueIds(), (std::vector<std::string>{"q0", "q1", "q2", "q3", "q4", "q5", "n1", "n2"}));
  // The request told the service what is queued.
  const Json body = bodies("/api/music/wave")[0];
  EXPECT_NE(std::find(body["heard"].begin(), body["heard"].end(), "youtube:q5"),
            body["heard"].end());
}

TEST_F(WaveSeam, ACompleteListenReachesTheService150MillisecondsLater) {
  signIn();
  fake_.answer("POST", "/api/music/wave", Reply::json(R"({"tracks":[]})"));
  fake_.answer("POST", "/api/music/wave/feedback", Reply::json(R"({"streak":1})"));
  engine_.durations = {{"/music/a.mp3", 40}};
  // Long enough that no refill runs (a wave request would carry the item).
  Track a = playable("a");
  a.duration_sec = 40;
  std::vector<Track> q{a};
  // Twelve tracks leave eleven after the first, above the five at which a refill is seen to start.
  for (int i = 0; i < 11; ++i) q.push_back(playable("b" + std::to_string(i)));
  playWave(q);
  // The 10 ms steps keep the clock at most 10 ms past the event. After 130 ms more it stands at
  // 140 at most, still short of 150; the last 30 bring it to at least 160.
  for (int i = 0; i < 5000 && wave_->pendingFeedback().empty(); ++i) advance(milliseconds(10));
  ASSERT_EQ(wave_->pendingFeedback().size(), 1u);
  advance(milliseconds(130));
  // The predicate never holds, so the loop just runs on and a request sent too early would have
  // time to arrive.
  pump([] { return false; }, 30);
  EXPECT_TRUE(fake_.requests_to("POST", "/api/music/wave/feedback").empty());
  advance(milliseconds(30));
  ASSERT_TRUE(pump([&] { return !fake_.requests_to("POST", "/api/music/wave/feedback").empty(); }));
  const Json sent = bodies("/api/music/wave/feedback")[0]["feedback"];
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["outcome"], "complete") << sent.dump();
  EXPECT_EQ(sent[0]["id"], "a");
  EXPECT_EQ(sent[0]["in_wave"], true);
}

TEST_F(WaveSeam, ADislikeMarksNopeAndIsSent) {
  signIn();
  fake_.answer("POST", "/api/music/wave", Reply::json(R"({"tracks":[]})"));
  fake_.answer("POST", "/api/music/wave/feedback", Reply::json("{}"));
  // Current and best both start at 3, so the dislike has a run to break: the current falls to 0
  // and the best stays 3.
  wave_->waveStreak.set({3, 3});
  playWave({playable("a"), playable("b")});
  await(controller_.hideFromWave(controller_.loadedWindow()[0]));
  await(controller_.skipNext());
  EXPECT_EQ(core_.nope, "youtube:a\n");
  EXPECT_EQ(wave_->waveStreak.value(), (WaveStreak{0, 3}));
  advance(milliseconds(160));
  ASSERT_TRUE(pump([&] { return !fake_.requests_to("POST", "/api/music/wave/feedback").empty(); }));
  const Json sent = bodies("/api/music/wave/feedback")[0]["feedback"];
  ASSERT_EQ(sent.size(), 1u);  // the skip that followed is not counted
  EXPECT_EQ(sent[0]["outcome"], "dislike");
  EXPECT_EQ(controller_.currentTrack()->id, "b");
  // The next batch leaves the not-interested track out.
  core_.wave = {playable("a"), playable("c")};
  // Of a and c the fallback keeps only c, because a's key is now read back from the nope text.
  EXPECT_EQ(await(wave_->localWaveFallback(std::nullopt, await(wave_->readNopeKeys()), {})).size(),
            1u);
}

// The playing track a stays although its artist is banned; the trim takes only what is pending. d
// goes along with b, since "band feat. X" normalises to "band".
TEST_F(WaveSeam, ABanInTheStateRemovesTheArtistsPendingTracks) {
  playWave({playable("a", "Band"), playable("b", "Band"), playable("c", "Other"),
            playable("d", "band feat. X")});
  wave_->applyWaveState(Json::parse(R"({"bans":[{"ak":"band","name":"Band"}]})"));
  ASSERT_TRUE(pump([&] { return controller_.queue().size() == 2; }));
  EXPECT_EQ(queueIds(), (std::vector<std::string>{"a", "c"}));
}

}  // namespace
}  // namespace zevo::ui::testing
