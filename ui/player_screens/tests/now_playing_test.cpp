// The now-playing page over a real PlayerController (the scripted engine
// on the virtual clock): its layouts and goldens, the empty state's wave
// button, the seek bar, and late heatmap answers; the bar's heatmap too.
#include <gtest/gtest.h>

#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/lyrics/lyrics_fetch.h"
#include "ui/lyrics/lyrics_timing.h"
#include "ui/lyrics/tests/lyrics_fixture.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/desktop_player_bar.h"
#include "ui/player_screens/now_playing_menu.h"
#include "ui/player_screens/now_playing_page.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/seek_bar.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/player_screens/track_heatmap_cache.h"

namespace zevo::ui::test {
namespace {

using std::chrono::milliseconds;

TEST(NowPlayingRules, LayoutsRadiiAndArtworkAddresses) {
  struct Case {
    double w, h;
    bool wide;
    double art;
  };
  const Case cases[] = {{900, 800, true, 324},  {1400, 800, true, 410}, {860, 400, true, 190},
                        {859, 800, false, 410}, {400, 800, false, 264}, {200, 300, false, 190}};
  for (const auto& c : cases) {
    const NowPlayingLayout l = nowPlayingLayout(c.w, c.h);
    EXPECT_EQ(l.wide, c.wide) << c.w;
    EXPECT_NEAR(l.art, c.art, 1e-9) << c.w << "×" << c.h;
  }
  // 900 × 800 with lyrics: the artwork shrinks from 324 to 279 and moves
  // from 247.5 to 82.7 from the content's left while the lyrics come in at
  // 412.1 (left + gap), 406.9 wide.
  const NowPlayingLayout wide = nowPlayingLayout(900, 800);
  EXPECT_NEAR(wide.gap, 50.4, 1e-9);
  EXPECT_NEAR(wide.side, 40.5, 1e-9);
  EXPECT_NEAR(wide.content, 819, 1e-9);
  EXPECT_NEAR(wide.left, 361.7, 0.05);
  EXPECT_NEAR(wide.right, 406.9, 0.05);
  EXPECT_NEAR(wide.artSmall, 279, 1e-9);
  EXPECT_NEAR(wide.centreShift, 247.5, 1e-9);
  EXPECT_NEAR(wide.sideShift, 82.7, 0.05);
  EXPECT_NEAR(wide.left + wide.gap, 412.1, 0.05);
  EXPECT_NEAR(wide.lyricsHeight, 680, 1e-9);
  // Narrow at 859 × 800: 272 with the lyrics under it, 288 high.
  const NowPlayingLayout narrow = nowPlayingLayout(859, 800);
  EXPECT_NEAR(narrow.artWithLyrics, 272, 1e-9);
  EXPECT_NEAR(narrow.lyricsHeight, 288, 1e-9);
  EXPECT_EQ(emptyPictureSide(900, 800), 260);
  EXPECT_EQ(emptyPictureSide(300, 300), 180);
  EXPECT_EQ(nowPlayingArtworkRadius(200), 18);
  EXPECT_EQ(nowPlayingArtworkRadius(500), 26);
  EXPECT_NEAR(nowPlayingArtworkRadius(350), 21.7, 1e-9);
  for (const char* ok :
       {"https://a/b.jpg", "http://127.0.0.1/x", "file:///m/c.png", "/avatars/1.png"})
    EXPECT_TRUE(isUsableArtworkUrl(std::string(ok))) << ok;
  for (const char* bad : {"", "ftp://a/b", "covers/x.png", "avatars/1.png"})
    EXPECT_FALSE(isUsableArtworkUrl(std::string(bad))) << bad;
  EXPECT_FALSE(isUsableArtworkUrl(std::nullopt));
}

// A lyrics source switch hands the playing duration along only above 10
// whole seconds.
TEST(NowPlayingLyricsSwitch, TheDurationGoesAlongOnlyAboveTenWholeSeconds) {
  using std::chrono::microseconds;
  EXPECT_EQ(lyricsSwitchSeconds(std::nullopt), std::nullopt);
  const std::pair<long long, std::optional<double>> cases[] = {
      {9'000'000, std::nullopt},  {10'000'000, std::nullopt}, {10'999'999, std::nullopt},
      {11'000'000, 11.0},         {11'500'400, 11.5},         {212'400'000, 212.4}};
  for (const auto& [us, seconds] : cases)
    EXPECT_EQ(lyricsSwitchSeconds(microseconds(us)), seconds) << us;
}

class NowPlaying : public PlayerTest {
 protected:
  void SetUp() override {
    run(c_.init());
    installPlayerController(&c_);
    trackHeatmapCache().setFetch(
        [this](core::Track t) -> kit::Task<std::optional<core::TrackHeatmap>> {
          asked_.push_back(t.id);
          co_await kit::delay(t.id == "slow" ? milliseconds(500) : milliseconds(5));
          // The slow tracks' best moment starts at 0:30, the others' at 1:24.
          if (t.id.rfind("slow", 0) == 0) co_return core::TrackHeatmap{{}, 30, 60, ""};
          co_return core::TrackHeatmap{{}, 83.6, 110, ""};
        });
  }
  void TearDown() override {
    installPlayerController(nullptr);
    trackHeatmapCache().setFetch({});
  }
  void settle(int ms = 50) {
    advanceMs(ms);
    h_.pump();
  }
  void playOne(std::string id = "t0", PlayQueueOptions o = {}) {
    Track t = track(id, 200);
    t.title = "Midnight City";
    t.artist = "M83";
    run(c_.playQueue({t, track("t1")}, 0, std::move(o)));
    settle();
  }

  FakeAudioEngine engine_;
  FakeServices services_;
  PlayerController c_{engine_, services_};
  MemorySettings settings_;
  DesktopNavState nav_{settings_};
  std::vector<std::string> asked_;
  ScreenHarness h_;
};

// "Сменить провайдера текста" names the source of the cached lyrics at
// its end (none without cached lyrics or with a blank name); choosing it
// asks the lyrics sources afresh for the next variant.
TEST_F(NowPlaying, TheLyricsSwitchNamesTheSourceAndAsksForTheNextVariant) {
  resetLyricsCaches();
  std::vector<std::pair<int, bool>> asked;
  testing::ScriptedLyricsCore scripted;  // settings and files in memory
  LyricsCore core = scripted.core();
  core.providers = [&asked](core::Track, int variant, OptLyrics,
                            bool refresh) -> kit::Task<OptLyrics> {
    asked.emplace_back(variant, refresh);
    LyricsResult r;
    r.plain = "second text";
    co_return LyricsAnswer{r, std::string("Genius")};
  };
  configureLyrics(core);
  playOne();
  const Track t = *c_.currentTrack();
  auto entry = [&]() -> std::optional<kit::MenuItem> {
    for (auto& item : nowPlayingMenuItems([] { return nullptr; }, &c_, t, &nav_))
      if (item.label == "Сменить провайдера текста") return item;
    return std::nullopt;
  };
  auto sourceShown = [&](const kit::MenuItem& item) -> std::string {
    if (!item.trailing) return "";
    ScreenHarness row;  // a fresh tree for each look
    row.show(item.trailing, {200, 40});
    for (const char* name : {"LRCLIB", "Genius"})
      if (row.shows(name)) return name;
    return "?";
  };
  ASSERT_TRUE(entry());
  EXPECT_TRUE(entry()->enabled);
  EXPECT_EQ(sourceShown(*entry()), "") << "no lyrics cached";
  LyricsResult first;
  first.plain = "first text";
  rememberLyrics(trackMatchKey(t), LyricsAnswer{first, std::string("   ")}, 0);
  EXPECT_EQ(sourceShown(*entry()), "") << "a blank source name";
  rememberLyrics(trackMatchKey(t), LyricsAnswer{first, std::string(" LRCLIB ")}, 0);
  EXPECT_EQ(sourceShown(*entry()), "LRCLIB");

  entry()->onSelected();
  for (int i = 0; i < 20; ++i) settle(100);
  ASSERT_FALSE(asked.empty()) << "the lyrics sources were not asked";

  EXPECT_EQ(asked.front(), (std::pair<int, bool>{1, true}));
  EXPECT_EQ(sourceShown(*entry()), "Genius") << "the next variant is not the one kept";
  configureLyrics({});
  resetLyricsCaches();
}

// The page's repeat button steps off → queue → track → off with the
// controller: the plain repeat icon, then the repeat-one icon for the
// track; shuffle turned on elsewhere shows here at once.
TEST_F(NowPlaying, TheTransportRowFollowsRepeatAndShuffleFromAnywhere) {
  playOne();
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle();
  auto icons = [&] {
    std::string out;
    for (const char* name : {"repeat", "repeat_one"})
      if (h_.shows(name)) out += std::string(out.empty() ? "" : "+") + name;
    return out;
  };
  const std::pair<RepeatMode, const char*> steps[] = {{RepeatMode::off, "repeat"},
                                                      {RepeatMode::all, "repeat"},
                                                      {RepeatMode::one, "repeat_one"},
                                                      {RepeatMode::off, "repeat"}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    if (i > 0) run(c_.cycleRepeat());
    settle();
    EXPECT_EQ(c_.repeatMode(), steps[i].first) << i;
    EXPECT_EQ(icons(), steps[i].second) << i;
  }
  run(c_.toggleShuffle());
  settle();
  EXPECT_TRUE(c_.shuffle.value());
  EXPECT_TRUE(h_.golden("now_playing_shuffle_on")) << "the shuffle button did not follow";
}

TEST_F(NowPlaying, EmptyStateOffersMyWave) {
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle();
  EXPECT_TRUE(h_.shows("Ничего не играет"));
  EXPECT_TRUE(h_.shows("Включите любой трек или запустите свою волну"));
  EXPECT_TRUE(h_.golden("now_playing_empty"));
}

// "Моя волна" of the empty page, pressed twice quickly, starts one wave;
// once the start has ended the button works again.
TEST_F(NowPlaying, MyWaveStartsOnceWhilePressedTwice) {
  int starts = 0;
  std::optional<kit::Completer<void>> pending;
  myWaveStartOverride() = [&]() -> kit::Task<void> {
    ++starts;
    pending.emplace();
    co_await pending->future();
  };
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle();
  h_.tapKey("np_my_wave");
  h_.tapKey("np_my_wave");
  EXPECT_EQ(starts, 1);
  pending->complete();
  settle();
  h_.tapKey("np_my_wave");
  EXPECT_EQ(starts, 2) << "idle again once the start ended";
  pending->complete();
  settle();

  myWaveStartOverride() = {};
}

TEST_F(NowPlaying, WideAndNarrowLayoutsWithTheBestMoment) {
  playOne();
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle(20'000);
  EXPECT_TRUE(h_.shows("Midnight City"));
  EXPECT_TRUE(h_.shows("1:24")) << "the best-moment chip";
  EXPECT_TRUE(h_.shows("3:20"));
  EXPECT_TRUE(h_.golden("now_playing_900"));
  h_.show(nowPlayingPage(&nav_), {859, 800});
  settle();
  EXPECT_TRUE(h_.golden("now_playing_859"));
}

TEST_F(NowPlaying, WaveModeShowsItsLabel) {
  playOne("t0", {.wave = true});
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle();
  EXPECT_TRUE(boundsOfKey(h_.root, "np_wave_label"));
  EXPECT_TRUE(h_.golden("now_playing_wave"));
}

// The page again in English in Studio Graphite, the palest preset (the
// app has no light theme): empty, wide, narrow and in the wave.
TEST_F(NowPlaying, InEnglishInStudioGraphite) {
  const std::string preset = "studio_graphite";
  i18n::uiLanguage().set("en");
  h_.show(nowPlayingPage(&nav_), {900, 800}, preset);
  settle();
  EXPECT_TRUE(h_.golden("now_playing_empty_en_graphite"));
  playOne();
  h_.show(nowPlayingPage(&nav_), {900, 800}, preset);
  settle(20'000);
  EXPECT_TRUE(h_.golden("now_playing_900_en_graphite"));
  h_.show(nowPlayingPage(&nav_), {859, 800}, preset);
  settle();
  EXPECT_TRUE(h_.golden("now_playing_859_en_graphite"));
  playOne("t0", {.wave = true});
  h_.show(nowPlayingPage(&nav_), {900, 800}, preset);
  settle();
  EXPECT_TRUE(h_.golden("now_playing_wave_en_graphite"));
  i18n::uiLanguage().set("ru");
}

TEST_F(NowPlaying, ArtworkClickPausesAndTheChipSeeksToTheBestMoment) {
  playOne();
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle();
  h_.tapKey("np_artwork");
  settle();
  EXPECT_FALSE(c_.activePlayerView().playing());
  h_.tapKey("seek_bar_best_moment");
  settle();
  EXPECT_EQ(engine_.calls.back().rfind("seek 0 83.6", 0), 0u) << engine_.calls.back();
  // A tap at a quarter of the bar seeks to 0:50.
  auto bar = boundsOfKey(h_.root, "seek_bar_track");
  ASSERT_TRUE(bar);
  kit::testing::FakePointer m(h_.root, 1, kit::PointerDeviceKind::mouse);
  m.tap({bar->left + bar->width() / 4, bar->center().y});
  settle();
  bool seeked = false;
  for (const auto& c : engine_.calls) seeked |= c == "seek 0 50.0";
  EXPECT_TRUE(seeked);
}

// The page's seek bar on a 4:00 track: a drag to a quarter seeks to 1:00
// only on release, a cancelled drag seeks nowhere, and a track change
// during a drag drops it.
TEST_F(NowPlaying, TheSeekBarSeeksOnReleaseAndDropsACancelledOrStaleDrag) {
  engine_.durations["/music/t0.mp3"] = 240;
  playOne();
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle();
  auto seeks = [&] {
    std::vector<std::string> out;
    for (const auto& call : engine_.calls)
      if (call.rfind("seek", 0) == 0) out.push_back(call);
    return out;
  };
  const auto bar = boundsOfKey(h_.root, "seek_bar_track");
  ASSERT_TRUE(bar);
  const double y = bar->center().y;
  auto dragTo = [&](kit::testing::FakePointer& f, double fraction) {
    f.down({bar->left + bar->width() * 0.1, y});
    for (int i = 1; i <= 6; ++i) {
      f.wait(16);
      f.moveTo({bar->left + bar->width() * (0.1 + (fraction - 0.1) * i / 6), y});
    }
    h_.pump();
  };
  const auto before = seeks().size();
  {
    kit::testing::FakePointer f(h_.root, 1, kit::PointerDeviceKind::touch);
    dragTo(f, 0.25);
    EXPECT_TRUE(h_.shows("1:00"));
    EXPECT_EQ(seeks().size(), before) << "nothing seeks while dragging";
    f.up();
    settle();
  }
  ASSERT_EQ(seeks().size(), before + 1);
  EXPECT_EQ(seeks().back(), "seek 0 60.0");
  {
    kit::testing::FakePointer f(h_.root, 2, kit::PointerDeviceKind::touch);
    dragTo(f, 0.75);
    f.cancel();
    settle();
  }
  EXPECT_EQ(seeks().size(), before + 1) << "a cancelled drag seeks nowhere";
  {
    kit::testing::FakePointer f(h_.root, 3, kit::PointerDeviceKind::touch);
    dragTo(f, 0.75);
    run(c_.skipNext());
    settle();
    const auto afterSkip = seeks().size();
    f.up();
    settle();
    EXPECT_EQ(seeks().size(), afterSkip) << "the drag of the earlier track is dropped";
  }
}

TEST_F(NowPlaying, ALateHeatmapOfAnEarlierTrackIsDropped) {
  playOne("slow");
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle(10);
  run(c_.skipNext());  // to t1 before the slow answer
  settle();            // the page asks for t1's heatmap
  settle(1000);        // both answers are in
  EXPECT_EQ(c_.currentTrack()->id, "t1");
  EXPECT_TRUE(h_.shows("1:24")) << "t1's best moment";
  EXPECT_FALSE(h_.shows("0:30")) << "the earlier track's late answer is not shown";
  EXPECT_TRUE(trackHeatmapCache().cached("youtube:slow")) << "the answer is kept for later";
  // Back to the slow track: its kept answer shows without a new request.
  run(c_.skipPrevious());
  settle();
  settle();
  EXPECT_TRUE(h_.shows("0:30"));
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), "slow"), 1);
}

TEST_F(NowPlaying, TheBarAsksOnceForATrackPlayedAgain) {
  h_.show(desktopPlayerBar({.nav = &nav_}), {1264, 130});
  playOne();
  settle();
  run(c_.skipNext());
  settle();
  run(c_.skipPrevious());
  settle();
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), "t0"), 1);
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), "t1"), 1);
}

}  // namespace
}  // namespace zevo::ui::test
