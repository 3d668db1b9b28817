// The home page's data on the virtual clock: the quick start's race, the
// 90 s caches, the hidden-artist refilter and the next-batch provider.
#include "ui/home/home_model.h"

#include <gtest/gtest.h>

#include "ui/wave/tests/builder_fixture.h"

namespace zevo::ui::testing {
namespace {

using namespace std::chrono_literals;

// Ids are the prefix and an index: named("srv", 3) gives srv0, srv1 and srv2, so a test can tell
// from an id which source a track came from.
std::vector<Track> named(const std::string& prefix, int n, const std::string& artist = "Artist") {
  std::vector<Track> out;
  for (int i = 0; i < n; ++i) out.push_back(waveTrack(prefix + std::to_string(i), artist));
  return out;
}

// Wires HomeModel to fakes whose answers the tests set through members: the wave, its delay, the
// favourites and trending. The call counters show whether a page asked again or was served from a
// cache.
class HomeModelTest : public WaveStarter {
 protected:
  HomeModelTest() {
    // The signed-out wave is the core's make_wave; here it answers after
    // `waveDelay_` on the virtual clock.
    WaveService::Deps d;
    WaveCore core = core_.core();
    core.makeWave = [this]() -> kit::Task<std::vector<Track>> {
      // Counted before the delay, so a request that is still waiting already shows. The wave
      // itself is read after the delay, as it stands at the time of the answer.
      ++waveCalls_;
      if (waveDelay_ > kit::Duration(0)) co_await kit::delay(waveDelay_);
      co_return core_.wave;
    };
    d.core = core;
    d.player = [this] { return player_; };
    wave_->configure(std::move(d));
    home_.core.favoriteTracks = [this]() -> kit::Task<std::vector<Track>> {
      co_return core_.favourites;
    };
    home_.core.trendingTracks = [this]() -> kit::Task<std::vector<Track>> {
      ++trendingCalls_;
      co_return trending_;
    };
    home_.wave = wave_.get();
    home_.builder = &builder_;
    // The caches belong to the fixture, so a second page opened in the same test finds what the
    // first one stored.
    home_.caches = &caches_;
    home_.player = [this] { return player_; };
    home_.notice = [this](const std::string& t, int) { notices_.push_back(t); };
  }
  // Opens a page and lets 3 s of virtual time pass, so that its first loads have answered before
  // the test goes on, as long as waveDelay_ is shorter than that.
  std::unique_ptr<HomeModel> open() {
    auto m = std::make_unique<HomeModel>(home_);
    m->start();
    advance(3s);
    return m;
  }

  HomeModel::Deps home_;
  HomeCaches caches_;
  kit::Duration waveDelay_{0};
  int waveCalls_ = 0, trendingCalls_ = 0;
  std::vector<Track> trending_;
  std::vector<std::string> notices_;
};

TEST_F(HomeModelTest, TheServiceAnsweringAtHalfASecondWinsTheQuickStart) {
  HomeModel m(home_);
  m.start();
  m.stop();  // no loaders in the way; the page still counts as shown below
  m.start();
  advance(3s);
  // The start may have filled the preview; emptied, it leaves the button nothing ready to play, so
  // both sides of the race must deliver.
  m.wavePreview.clear();
  core_.wave = named("srv", 3);
  core_.favourites = {waveTrack("f")};
  // The local side finds its candidates through the one favourite's related tracks; the prefixes
  // loc and srv show who won.
  core_.related["youtube:f"] = named("loc", 3);
  waveDelay_ = 500ms;
  auto f = kit::start(m.toggleMyWave());
  // Raised as soon as the task starts, before any virtual time has passed.
  EXPECT_TRUE(m.waveStarting);
  advance(700ms);
  ASSERT_TRUE(pump([&] { return f.ready(); }, 2000));
  EXPECT_EQ(queueIds(), (std::vector<std::string>{"srv0", "srv1", "srv2"}));
  EXPECT_TRUE(controller_.waveMode());
  EXPECT_FALSE(m.waveStarting);
}

TEST_F(HomeModelTest, ASilentServiceLetsTheLocalCandidatesPlayAndItsAnswerIsStoredLater) {
  auto m = open();
  m->wavePreview.clear();
  core_.wave = named("srv", 3);
  core_.favourites = {waveTrack("f")};
  core_.related["youtube:f"] = named("loc", 3);
  waveDelay_ = 5s;
  // Emptied after the page's own load, so a preview found here at the end was stored after the
  // press.
  caches_.preview.clear();
  auto f = kit::start(m->toggleMyWave());
  // The answer is due at 5 s. At 1.3 s nothing plays yet, 400 ms later the local candidates may
  // start, and the last 4 s bring the total to 5.7 s, past the late answer.
  advance(1300ms);
  EXPECT_FALSE(f.ready());
  advance(400ms);
  ASSERT_TRUE(pump([&] { return f.ready(); }, 2000));
  ASSERT_FALSE(controller_.queue().empty());
  // Only the prefix is checked, as the order of the local candidates does not matter here.
  EXPECT_EQ(controller_.queue().front().id.substr(0, 3), "loc");
  advance(4s);
  ASSERT_FALSE(caches_.preview.empty());
  EXPECT_EQ(caches_.preview.front().id, "srv0");
}

TEST_F(HomeModelTest, NothingFromEitherSideSaysSo) {
  auto m = open();
  m->wavePreview.clear();
  // No favourites are set in this test either, so the local side has nothing to start from.
  core_.wave.clear();
  auto f = kit::start(m->toggleMyWave());
  advance(3s);
  ASSERT_TRUE(f.ready());
  EXPECT_EQ(notices_, std::vector<std::string>{"Не удалось собрать волну — проверь интернет"});
  EXPECT_FALSE(m->waveStarting);
  EXPECT_TRUE(controller_.queue().empty());
}

TEST_F(HomeModelTest, ASecondPageWithinNinetySecondsAsksNothingAndAForcedRefreshAsksAgain) {
  core_.wave = named("w", 4);
  trending_ = named("t", 2);
  auto first = open();
  EXPECT_EQ(first->wavePreview.size(), 4u);
  EXPECT_EQ(first->trending.size(), 2u);
  // Taken after the first page, because only growth matters, not how many calls one load makes.
  const int waves = waveCalls_, trends = trendingCalls_;
  first.reset();
  // With the 3 s that open() takes, the second page starts about 33 s after the first, well inside
  // the 90 s.
  advance(30s);
  auto second = open();
  EXPECT_EQ(second->wavePreview.size(), 4u);
  EXPECT_EQ(second->trending.size(), 2u);
  EXPECT_EQ(waveCalls_, waves);
  EXPECT_EQ(trendingCalls_, trends);
  auto f = kit::start(second->pullToRefresh());
  advance(3s);
  EXPECT_TRUE(f.ready());
  EXPECT_GT(waveCalls_, waves);
  EXPECT_EQ(trendingCalls_, trends + 1);
}

TEST_F(HomeModelTest, AStampAheadOfTheClockCountsAsStale) {
  core_.wave = named("w", 2);
  caches_.preview = named("old", 2);
  // The stamp's age is -60 s. That is below 90, so a check of the upper limit alone would call the
  // old preview fresh.
  caches_.previewTime = kit::clock().now() + 60s;
  const int before = waveCalls_;
  auto m = open();
  EXPECT_GT(waveCalls_, before);
  EXPECT_EQ(m->wavePreview.front().id, "w0");
}

TEST_F(HomeModelTest, AnEmptyWaveKeepsTheStoredOneAndSetsNoError) {
  // Two stored tracks, which the page must go on showing when the service answers with an empty
  // wave.
  core_.settings["wave_cache_v1"] = R"([["youtube","c1","T","A"],["youtube","c2","T","A"]])";
  core_.wave.clear();
  auto m = open();
  ASSERT_EQ(m->wavePreview.size(), 2u);
  EXPECT_FALSE(m->waveError.has_value());
  // The caches in memory and the stored setting both go; with nothing to fall back on, the same
  // empty answer now sets the error.
  caches_ = HomeCaches{};
  core_.settings.erase("wave_cache_v1");
  auto empty = open();
  EXPECT_EQ(empty->waveError, "Не удалось собрать волну — проверь интернет");
}

TEST_F(HomeModelTest, HidingAnArtistDropsItsTracksFromThePreviewAndTrending) {
  core_.wave = named("w", 3, "Band");
  trending_ = named("t", 2, "Other");
  trending_.push_back(waveTrack("tb", "Band"));
  auto m = open();
  ASSERT_EQ(m->trending.size(), 3u);
  // The preview is wholly by this artist and empties; trending loses tb and keeps its two tracks
  // by the other artist.
  wave_->waveBans.set({{"band", "Band"}});
  advance(100ms);
  EXPECT_TRUE(m->wavePreview.empty());
  EXPECT_EQ(m->trending.size(), 2u);
}

TEST_F(HomeModelTest, APlayingWaveIsPausedAndResumedByTheMainButton) {
  core_.wave = named("w", 3);
  auto m = open();
  // The last argument marks the queue as a wave, which the controller then reports through
  // waveMode().
  await(m->playList(m->wavePreview, 0, true));
  m->syncNowPlaying();
  ASSERT_TRUE(controller_.waveMode());
  const int before = waveCalls_;
  await(m->toggleMyWave());
  EXPECT_FALSE(controller_.activePlayer().playing());
  await(m->toggleMyWave());
  EXPECT_TRUE(controller_.activePlayer().playing());
  // Pausing and resuming must not collect a new wave.
  EXPECT_EQ(waveCalls_, before);
}

TEST_F(HomeModelTest, TheDirectionNoticeShowsOnlyWhileAWavePlaysAndInTheUiLanguage) {
  // A prefix stands for the translation, so a notice that bypassed the translator would lack
  // "en:".
  home_.translate = [](const std::string& s) { return "en:" + s; };
  core_.wave = named("w", 3);
  auto m = open();
  auto next = m->waveBatchProvider();
  // The flag is raised while the batch is on its way (a feedback answer
  // saying the direction changed).
  waveDelay_ = 100ms;
  auto batchWithTurn = [&] {
    kit::Future<std::vector<Track>> f = kit::start(next());
    // The batch needs 100 ms: the flag rises at 50 ms, while it waits, and at 150 ms the batch
    // must be ready.
    advance(50ms);
    wave_->waveDirectionChanged.set(true);
    advance(100ms);
    EXPECT_TRUE(f.ready());
  };
  // Another queue plays: the flag is lowered silently.
  await(m->playList(named("other", 2), 0, false));
  batchWithTurn();
  EXPECT_FALSE(wave_->waveDirectionChanged.value());
  EXPECT_TRUE(notices_.empty());
  // A wave plays: the batch tells the user, once.
  await(m->playList(m->wavePreview, 0, true));
  batchWithTurn();
  EXPECT_FALSE(wave_->waveDirectionChanged.value());
  // One more batch with the flag already lowered; it must not add a second notice.
  waveDelay_ = kit::Duration(0);
  (void)await(next());
  EXPECT_EQ(notices_, (std::vector<std::string>{"en:Меняю направление волны"}));
  // The batch also became the stored preview with its time.
  EXPECT_EQ(caches_.preview.size(), 3u);
  EXPECT_TRUE(caches_.previewTime.has_value());
}

TEST_F(HomeModelTest, ScrollOffsetStopsPastOneHundred) {
  auto m = open();
  m->onScroll(50);
  m->onScroll(150);
  // The offset is passed on up to the first value beyond 100, here 150, and then rests, so 200
  // changes nothing. heroInView goes on following: still true at 200, false at 220.
  EXPECT_EQ(m->scrollOffset.value(), 150);
  m->onScroll(200);
  EXPECT_EQ(m->scrollOffset.value(), 150);
  EXPECT_TRUE(m->heroInView.value());
  m->onScroll(220);
  EXPECT_FALSE(m->heroInView.value());
}

TEST_F(HomeModelTest, FriendsForTheSharedWaveComeSignedInAndAreKeptNinetySeconds) {
  int asked = 0;
  bool fail = false;
  home_.core.friends = [&]() -> kit::Task<std::vector<UserSummary>> {
    ++asked;
    if (fail) throw std::runtime_error("offline");
    // The first entry has no name, username or id and is dropped; a name or an id alone is enough
    // to stay, hence two friends.
    UserSummary nobody, anna, byId;
    anna.name = "Анна";
    anna.username = "anna";
    byId.id = 5;
    co_return std::vector<UserSummary>{nobody, anna, byId};
  };
  EXPECT_TRUE(open()->sharedWaveFriends.empty());
  EXPECT_EQ(asked, 0) << "signed out: no friends are asked for";

  // The constructor configured the service without an API client; the signed-in half of the test
  // gives it one.
  WaveService::Deps d;
  d.api = client_.get();
  d.core = core_.core();
  d.player = [this] { return player_; };
  wave_->configure(std::move(d));
  signIn();
  auto first = open();
  ASSERT_EQ(first->sharedWaveFriends.size(), 2u);
  EXPECT_EQ(first->sharedWaveFriends[0].username, "anna");
  EXPECT_EQ(first->sharedWaveFriends[1].id, 5);
  EXPECT_EQ(asked, 1);
  first.reset();
  advance(30s);
  EXPECT_EQ(open()->sharedWaveFriends.size(), 2u);
  EXPECT_EQ(asked, 1);
  // 30 + 3 + 61 = 94 s after the first page finished loading, the kept friends are past their 90
  // s. The second page asked nothing and did not extend that time.
  advance(61s);
  fail = true;
  auto late = open();
  // The failing call is counted too, which proves that the page asked and did not simply reuse the
  // old list.
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(late->sharedWaveFriends.size(), 2u) << "a failure keeps what was shown";
}

TEST_F(HomeModelTest, FavouritesAreOneCopyForTheCachesAndEveryPage) {
  core_.favourites = named("fav", 40);
  auto first = open();
  EXPECT_EQ(first->favourites.list(), core_.favourites);
  // The line above compares the tracks; this one asks for the same copy, not merely an equal list.
  EXPECT_TRUE(first->favourites.sameAs(caches_.favourites));
  // A page opened later starts from the same copy.
  auto second = open();
  EXPECT_TRUE(second->favourites.sameAs(caches_.favourites));
  EXPECT_TRUE(second->favourites.sameAs(first->favourites));
}

}  // namespace
}  // namespace zevo::ui::testing
