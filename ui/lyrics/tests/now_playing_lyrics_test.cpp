// The now-playing page's lyrics column over a real PlayerController (the
// scripted engine on the virtual clock) and the scripted lyrics core: the
// wide layout's places at 900 × 800 with and without lyrics, the narrow
// one at 859, the 260 ms grace on a track change, a late answer, a failed
// load and the next track fetched ahead; goldens of both layouts.
#include "ui/lyrics/now_playing_lyrics.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/lyrics/tests/lyrics_fixture.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/now_playing_page.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/player_screens/track_heatmap_cache.h"

namespace zevo::ui::test {
namespace {

using std::chrono::milliseconds;

TEST(HasLyricsToShow, PlainOrAnySyncedLineThatIsNotBlankAndNotInstrumental) {
  auto answer = [](std::string plain, std::vector<core::LrcLine> synced, bool instrumental) {
    LyricsResult r;
    r.plain = std::move(plain);
    r.synced = std::move(synced);
    r.instrumental = instrumental;
    return OptLyrics(LyricsAnswer{r, "LRCLIB"});
  };
  const struct {
    OptLyrics answer;
    bool shows;
  } cases[] = {
      {std::nullopt, false},
      {answer("words", {}, false), true},
      {answer(" \n\t ", {}, false), false},
      {answer("", {{1, "  "}, {2, "a line"}}, false), true},
      {answer("", {{1, " "}, {2, ""}}, false), false},
      {answer("words", {{1, "a line"}}, true), false},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(hasLyricsToShow(cases[i].answer), cases[i].shows) << i;
}

class NowPlayingLyricsTest : public PlayerTest {
 protected:
  void SetUp() override {
    resetLyricsCaches();
    scripted_.engine["Midnight City"] =
        core::Lyrics{"", {{1, "Waiting in a car"}, {5, "Waiting for a ride in the dark"}}, false};
    scripted_.engine["Slow Song"] = core::Lyrics{"Slow words arrive", {}, false};
    LyricsCore core = scripted_.core();
    core.lookup = [this, inner = core.lookup](std::string title, std::string artist,
                                              double d) -> kit::Task<std::optional<core::Lyrics>> {
      looked_.insert(title);
      if (title == "Slow Song") co_await kit::delay(milliseconds(slowMs_));
      if (title == "Broken") throw std::runtime_error("engine down");
      co_return co_await inner(std::move(title), std::move(artist), d);
    };
    configureLyrics(core);
    run(c_.init());
    installPlayerController(&c_);
    trackHeatmapCache().setFetch([](core::Track) -> kit::Task<std::optional<core::TrackHeatmap>> {
      co_return std::nullopt;
    });
  }
  void TearDown() override {
    installPlayerController(nullptr);
    trackHeatmapCache().setFetch({});
    uiPreferences().animationQuality.set(kit::AnimationQuality::smooth);
    resetLyricsCaches();
    configureLyrics({});
  }
  void settle(int ms = 50) {
    advanceMs(ms);
    h_.pump();
  }
  Track song(const std::string& id, const std::string& title) {
    Track t = track(id, 200);
    t.title = title;
    t.artist = "M83";
    return t;
  }
  void play(std::vector<Track> queue) {
    run(c_.playQueue(std::move(queue), 0, {}));
    settle();
  }
  std::optional<kit::Rect> lyricsColumn(const Track& t) {
    return boundsOfKey(h_.root, kit::Key("np_lyr_" + trackMatchKey(t)));
  }
  ::testing::AssertionResult golden(const std::string& name) {
    h_.pump();
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(h_.size.width), int(h_.size.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    h_.root.render(cr.get(), h_.size);
    return zevo::test::matches_golden(
        img.get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/lyrics/tests/golden" / (name + ".png"),
        h_.tmp.path(), {24, 400, {}});
  }

  zevo::ui::testing::ScriptedLyricsCore scripted_;
  std::set<std::string> looked_;
  int slowMs_ = 100;
  FakeAudioEngine engine_;
  FakeServices services_;
  PlayerController c_{engine_, services_};
  MemorySettings settings_;
  DesktopNavState nav_{settings_};
  ScreenHarness h_;
};

TEST_F(NowPlayingLyricsTest, TheWideColumnSlidesInBesideTheShrunkArtworkAndNarrowPutsItUnder) {
  const Track city = song("t0", "Midnight City");
  play({city, song("t1", "Slow Song")});
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle(1000);
  // 900 × 800: side 40.5, gap 50.4, left 361.7; the artwork shrinks from
  // 324 to 279 and stands 82.7 from the content's left, the lyrics 412.1.
  auto column = lyricsColumn(city);
  ASSERT_TRUE(column) << "the lyrics column is not shown";
  EXPECT_NEAR(column->left, 40.5 + 412.1, 0.2);
  EXPECT_NEAR(column->width(), 406.9, 0.2);
  EXPECT_NEAR(column->height(), 680, 0.2);
  auto art = boundsOfKey(h_.root, "np_artwork");
  ASSERT_TRUE(art);
  EXPECT_NEAR(art->width(), 279, 0.5);
  EXPECT_NEAR(art->left, 40.5 + 82.7, 0.5);
  EXPECT_TRUE(h_.shows("Waiting in a car"));
  EXPECT_TRUE(golden("now_playing_lyrics_900"));
  EXPECT_TRUE(looked_.count("Slow Song")) << "the next track's lyrics are fetched ahead";

  h_.show(nowPlayingPage(&nav_), {859, 800});
  settle(1000);
  art = boundsOfKey(h_.root, "np_artwork");
  column = lyricsColumn(city);
  ASSERT_TRUE(art && column);
  EXPECT_NEAR(art->width(), 272, 0.5);
  EXPECT_GT(column->top, art->bottom) << "under the track column";
  EXPECT_NEAR(column->height(), 288, 0.5) << "0.36 × 800";
  EXPECT_TRUE(golden("now_playing_lyrics_859"));
}

// Both layouts with the column open, in English in Studio Graphite, the
// palest preset (the app has no light theme), over the low panel surface
// the column fades its edges into (the shell's content panel), since over
// the plain surface of this preset the fades would show as bands.
TEST_F(NowPlayingLyricsTest, BothLayoutsInEnglishInStudioGraphite) {
  i18n::uiLanguage().set("en");
  const Track city = song("t0", "Midnight City");
  play({city, song("t1", "Slow Song")});
  const kit::Color page =
      kit::Color::fromARGB(surfaceColor(ScreenHarness::theme("studio_graphite"), false).argb);
  for (double width : {900.0, 859.0}) {
    h_.show(kit::colored(page, nowPlayingPage(&nav_)), {width, 800}, "studio_graphite");
    settle(1000);
    ASSERT_TRUE(lyricsColumn(city)) << "the lyrics column is not shown at " << width;
    EXPECT_TRUE(golden("now_playing_lyrics_" + std::to_string(int(width)) + "_en_graphite"));
  }
  i18n::uiLanguage().set("ru");
}

TEST_F(NowPlayingLyricsTest, ATrackChangeKeepsTheColumnWhileItsLyricsComeQuickly) {
  const Track city = song("t0", "Midnight City"), slow = song("t1", "Slow Song"),
              none = song("t2", "No Words");
  play({city, slow, none});
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle(1000);
  ASSERT_TRUE(lyricsColumn(city));
  // The prefetch is forgotten: the slow track loads while it shows.
  resetLyricsCaches();
  slowMs_ = 150;
  run(c_.skipNext());
  advanceMs(100);
  h_.pump();
  EXPECT_TRUE(lyricsColumn(slow)) << "within the grace the column stays";
  settle(300);
  EXPECT_TRUE(lyricsColumn(slow)) << "the lyrics came within 260 ms: it never closed";
  EXPECT_TRUE(h_.shows("Slow words arrive"));
  // A track without lyrics: closed after its load found nothing.
  run(c_.skipNext());
  settle(1000);
  EXPECT_FALSE(lyricsColumn(none));
  auto art = boundsOfKey(h_.root, "np_artwork");
  ASSERT_TRUE(art);
  EXPECT_NEAR(art->width(), 324, 0.5) << "the artwork is large again";
}

TEST_F(NowPlayingLyricsTest, SlowLyricsCloseTheColumnAfterTheGraceAndOpenItWhenTheyCome) {
  const Track city = song("t0", "Midnight City"), slow = song("t1", "Slow Song");
  play({city, slow});
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle(1000);
  resetLyricsCaches();
  slowMs_ = 2000;
  run(c_.skipNext());
  settle(600);
  EXPECT_FALSE(lyricsColumn(slow)) << "closed after 260 ms";
  settle(2000);
  EXPECT_TRUE(lyricsColumn(slow)) << "open again when they came";
}

TEST_F(NowPlayingLyricsTest, WithAnimationsOffAnUncachedTrackClosesAtOnceAndFailuresCloseIt) {
  uiPreferences().animationQuality.set(kit::AnimationQuality::off);
  const Track city = song("t0", "Midnight City"), slow = song("t1", "Slow Song"),
              broken = song("t2", "Broken");
  play({city, slow, broken});
  h_.show(nowPlayingPage(&nav_), {900, 800});
  settle(100);
  ASSERT_TRUE(lyricsColumn(city));
  resetLyricsCaches();
  slowMs_ = 150;
  run(c_.skipNext());
  h_.pump();
  EXPECT_FALSE(lyricsColumn(slow)) << "no grace with animations off";
  settle(300);
  EXPECT_TRUE(lyricsColumn(slow));
  // A late answer of the track before changes nothing; the failed load of
  // this one keeps the column closed.
  run(c_.skipNext());
  settle(500);
  EXPECT_FALSE(lyricsColumn(broken));
  EXPECT_FALSE(lyricsColumn(slow));
}

}  // namespace
}  // namespace zevo::ui::test
