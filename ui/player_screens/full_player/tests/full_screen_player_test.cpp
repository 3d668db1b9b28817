// The full-screen player pushed over a page, on a real controller over the
// scripted engine and the virtual clock: goldens in its layouts (wide,
// narrow, compact), pulled and at double speed; its keys, the pull-down,
// the held artwork, hiding from the wave, the up-next tab and the heatmap
// slot's best moment.
#include "ui/player_screens/full_player/full_screen_player.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <utility>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/completer.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/native_errors.h"
#include "ui/base/tests/fakes.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/theme/app_scheme.h"
#include "ui/common/artwork/sized_artwork_image.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/desktop_player_bar.h"
#include "ui/player_screens/equalizer_entry.h"
#include "ui/player_screens/full_player/compact_player_bar.h"
#include "ui/player_screens/full_player/full_player_seek_bar.h"
#include "ui/player_screens/full_player/play_toggle_button.h"
#include "ui/player_screens/full_player/player_tabs.h"
#include "ui/player_screens/full_player/room_button.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/side_panel/similar_panel.h"
#include "ui/player_screens/side_panel/tests/player_views_fixture.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/player_screens/track_heatmap_cache.h"
#include "ui/shell/ambient/ambient_env.h"
#include "ui/shell/ambient/profile_theme.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/social/room_session.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using kit::ViewPtr;

class MarkingServices : public FakeServices {
 public:
  bool failMark = false;
  std::exception_ptr markFailure;  // thrown instead when set
  std::vector<std::string> marked;
  kit::Task<void> markNotInterested(std::string source, std::string id) override {
    if (markFailure) std::rethrow_exception(markFailure);
    if (failMark) throw std::runtime_error("library busy");
    marked.push_back(source + ":" + id);
    co_return;
  }
};

class FullPlayerView : public PlayerTest {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  void SetUp() override {
    i18n::uiLanguage().set("ru");
    run(c_.init());
    installPlayerController(&c_);
    setSeekBarHeatmaps(&heatmaps_);
    setRelatedTracksFetch(
        [](core::Track) -> kit::Task<std::vector<core::Track>> { return noRelated(); });
  }
  void TearDown() override {
    root_.setView(kit::sizedBox(0, 0));
    frame();
    installPlayerController(nullptr);
    setSeekBarHeatmaps(nullptr);
    setRelatedTracksFetch({});
  }
  static kit::Task<std::optional<core::TrackHeatmap>> answerHeatmap(FullPlayerView* self,
                                                                    core::Track t) {
    self->heatmapAsked.push_back(t.id);
    core::TrackHeatmap h;
    h.levels.assign(100, 0.5f);
    h.best_start_sec = 80;
    h.best_end_sec = 120;
    co_return h;
  }
  static kit::Task<std::vector<core::Track>> noRelated() { co_return std::vector<core::Track>{}; }

  void show(kit::Size size, ThemeContext theme = presetContext("obsidian_violet")) {
    size_ = size;
    root_.setView(kit::sizedBox(0, 0));  // a fresh navigator
    frame();
    root_.setView(provideAppTheme(theme, kit::navigator([this](kit::BuildContext& ctx) -> ViewPtr {
                                    home_ = &ctx;
                                    return kit::colored(kit::Color::fromARGB(0xFF202030));
                                  })));
    frame();
  }
  // The compact bar at the foot of a page of `width`.
  void showBar(double width, ThemeContext theme = presetContext("obsidian_violet")) {
    size_ = {width, 90};
    root_.setView(kit::sizedBox(0, 0));  // a fresh navigator
    frame();
    root_.setView(provideAppTheme(theme, kit::navigator([this](kit::BuildContext& ctx) -> ViewPtr {
                                    home_ = &ctx;
                                    return kit::colored(kit::Color::fromARGB(0xFF202030),
                                                        kit::align(kit::Alignment::bottomCenter(),
                                                                   compactPlayerBar()));
                                  })));
    frame();
  }
  std::optional<kit::Rect> bounds(const std::string& key) {
    return boundsOfKey(root_, kit::Key(key));
  }
  void open(int tab = 0) {
    openFullScreenPlayer(*home_, tab);
    frame();
    frame();
  }
  void frame() {
    clock_.settle();
    for (int i = 0; i < 3; ++i) {
      root_.beginFrame(kit::FrameTime(now_ += 250'000));
      kit::testing::pump(root_, size_);
    }
    clock_.settle();
  }
  bool shows(const std::string& text) { return rootShows(root_, text); }
  // The box of the first paragraph showing `text`, in the window.
  std::optional<kit::Rect> textBox(const std::string& text) {
    std::optional<kit::Rect> out;
    std::function<void(kit::RenderNode*)> visit = [&](kit::RenderNode* n) {
      if (out) return;
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text) {
        out = n->rectIn(nullptr);
        return;
      }
      for (auto& c : n->children()) visit(c.get());
    };
    if (root_.renderRoot()) visit(root_.renderRoot());
    return out;
  }
  bool pageOpen() { return shows(i18n::translate("Далее")) && routes() == 2; }
  std::size_t routes() {
    kit::NavigatorState* n = kit::navigatorOf(*home_);
    return n ? n->routes().size() : 0;
  }
  bool key(std::uint32_t k, std::uint32_t modifiers = 0) {
    kit::KeyEvent e;
    e.key = k;
    e.modifiers = modifiers;
    return root_.dispatchKey(e);
  }
  ::testing::AssertionResult golden(const std::string& name) {
    return rootMatchesGolden(root_, size_, "ui/player_screens/full_player/tests/golden", name,
                             tmp_.path(), 400);
  }
  void play(int n = 12, int start = 0) {
    run(c_.playQueue(tracks(n, 200), start));
    frame();
  }

  FakeAudioEngine engine_;
  MarkingServices services_;
  PlayerController c_{engine_, services_};
  kit::UiRoot root_;
  kit::Size size_{1000, 700};
  kit::BuildContext* home_ = nullptr;
  std::int64_t now_ = 1'000'000;
  std::vector<std::string> heatmapAsked;
  TrackHeatmapCache heatmaps_{[this](core::Track t) { return answerHeatmap(this, std::move(t)); }};
  zevo::test::TempDir tmp_;
};

// The cover shows the picture it has at once and lays the image host's
// 1200 px copy over it; when that copy fails the first one stays.
TEST_F(FullPlayerView, TheCoverLaysItsSharperCopyOverThePictureItHas) {
  struct Case {
    std::string low, sharp;
    bool sharpLoads;
    std::uint32_t shown;
  };
  const Case cases[] = {
      {"https://lh3.test/a=w800-h800-l90-rj", "https://lh3.test/a=w1200-h1200-l90-rj", false,
       0xE61A1Au},
      {"https://lh3.test/b=w800-h800-l90-rj", "https://lh3.test/b=w1200-h1200-l90-rj", true,
       0x1AE61Au},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low);
    kit::ImageCache memory;
    ui::testing::FakeCovers covers;
    covers.files[c.low] = ui::testing::fixturePng(64, 64, 0.9, 0.1, 0.1);
    if (c.sharpLoads) covers.files[c.sharp] = ui::testing::fixturePng(64, 64, 0.1, 0.9, 0.1);
    ArtworkImages images(memory, covers.source());
    ArtworkImages::setShared(&images);
    std::vector<core::Track> list = tracks(2, 200);
    list[0].artwork = c.low;
    run(c_.playQueue(list, 0));
    show({1000, 700});
    open();
    ui::testing::runUntil([&] {
      frame();
      return covers.sizesAsked.count(c.low) && covers.sizesAsked.count(c.sharp);
    });
    EXPECT_TRUE(covers.sizesAsked.count(c.low));
    EXPECT_TRUE(covers.sizesAsked.count(c.sharp)) << "the sharper copy was not asked for";
    for (int i = 0; i < 4; ++i) frame();
    const std::optional<kit::Rect> cover = bounds(c_.mediaSession().item.value()->id);
    ASSERT_TRUE(cover) << "no cover";
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root_.render(cr.get(), size_);
    // Off the fixture's white disc and its stripes.
    const std::uint32_t mid =
        kit::testing::pixelRgb(img.get(), int(cover->left + 0.2 * cover->width()),
                               int(cover->top + 0.7 * cover->height()));
    for (int shift : {0, 8, 16})
      EXPECT_NEAR(int(mid >> shift & 0xFF), int(c.shown >> shift & 0xFF), 12) << std::hex << mid;
    root_.setView(kit::sizedBox(0, 0));
    frame();
    ArtworkImages::setShared(nullptr);
  }
}

TEST_F(FullPlayerView, GoldensInEachLayout) {
  play(12, 0);
  run(c_.seek(std::chrono::seconds(90)));
  // Also in English in Studio Graphite, the palest preset (the app has no
  // light theme).
  struct Case {
    const char* name;
    double w, h;
    const char* lang = "ru";
    const char* preset = "obsidian_violet";
  } cases[] = {{"full_1000x700", 1000, 700},
               {"full_600x900", 600, 900},
               {"full_400x800", 400, 800},
               {"full_600x550", 600, 550},
               {"full_1000x700_en_graphite", 1000, 700, "en", "studio_graphite"},
               {"full_600x900_en_graphite", 600, 900, "en", "studio_graphite"},
               {"full_400x800_en_graphite", 400, 800, "en", "studio_graphite"},
               {"full_600x550_en_graphite", 600, 550, "en", "studio_graphite"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    i18n::uiLanguage().set(k.lang);
    show({k.w, k.h}, presetContext(k.preset));
    open();
    ASSERT_TRUE(pageOpen());
    if (k.lang == std::string("ru")) {
      EXPECT_TRUE(shows("Лучший момент · 1:20"));
    }
    EXPECT_TRUE(shows("1:30"));
    EXPECT_TRUE(shows("-1:50"));
    EXPECT_TRUE(golden(k.name));
  }
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(heatmapAsked.front(), "t0");
}

// Before the best moment (80 to 120 s) its stretch lies ahead on the line
// and the chip is dimmer; inside it (the layouts above, at 90 s) the chip
// is lit and the stretch starts at the thumb.
TEST_F(FullPlayerView, TheSeekBarBeforeTheBestMoment) {
  play(12, 0);
  run(c_.seek(std::chrono::seconds(30)));
  show({600, 550});
  open();
  ASSERT_TRUE(pageOpen());
  EXPECT_TRUE(shows("Лучший момент · 1:20"));
  EXPECT_TRUE(shows("0:30"));
  EXPECT_TRUE(golden("full_600x550_before_best"));
}

TEST_F(FullPlayerView, KeysCloseThePageAndSteerPlayback) {
  play(12, 0);
  show({1000, 700});
  open();
  ASSERT_TRUE(pageOpen());
  EXPECT_TRUE(key(' '));
  advanceMs(50);
  EXPECT_FALSE(c_.activePlayerView().playing());
  EXPECT_TRUE(key(kit::keys::kRight, kit::kModControl));
  advanceMs(50);
  EXPECT_EQ(c_.currentIndex(), 1);
  EXPECT_TRUE(key('f'));
  frame();
  frame();
  EXPECT_EQ(routes(), 1u);
  open();
  ASSERT_TRUE(pageOpen());
  EXPECT_TRUE(key(kit::keys::kEscape));
  frame();
  frame();
  EXPECT_EQ(routes(), 1u);
}

TEST_F(FullPlayerView, APullPastTheThresholdClosesAndAShortOneSpringsBack) {
  play(12, 0);
  show({600, 900});
  open();
  kit::testing::FakePointer f(root_, 1, kit::PointerDeviceKind::touch);
  // A short pull on the header: the page follows, then returns.
  f.down({300, 30});
  for (int i = 0; i < 6; ++i) {
    f.wait(200);
    f.moveTo({300, 30 + 10.0 * (i + 1)});
  }
  frame();
  EXPECT_TRUE(golden("full_pulled"));
  f.wait(200);
  f.up();
  frame();
  frame();
  EXPECT_EQ(routes(), 2u);
  // A long pull closes.
  f.down({300, 30});
  for (int i = 0; i < 20; ++i) {
    f.wait(200);
    f.moveTo({300, 30 + 15.0 * (i + 1)});
  }
  f.wait(200);
  f.up();
  frame();
  frame();
  EXPECT_EQ(routes(), 1u);
}

TEST_F(FullPlayerView, AHeldArtworkPlaysAtDoubleSpeedUntilReleasedOrClosed) {
  play(12, 0);
  show({1000, 700});
  open();
  kit::testing::FakePointer f(root_, 1, kit::PointerDeviceKind::touch);
  const kit::Offset art{22 + 170, 2 + 44 + 6 + 300};
  f.down(art);
  advanceMs(600);
  frame();
  EXPECT_TRUE(c_.doubleSpeed.value());
  EXPECT_TRUE(shows("2×"));
  EXPECT_TRUE(golden("full_double_speed"));
  f.up();
  advanceMs(50);
  EXPECT_FALSE(c_.doubleSpeed.value());
  // Held again, then the page goes away under the finger.
  f.down(art);
  advanceMs(600);
  ASSERT_TRUE(c_.doubleSpeed.value());
  root_.setView(kit::sizedBox(0, 0));
  frame();
  advanceMs(50);
  EXPECT_FALSE(c_.doubleSpeed.value()) << "closing the page ends a held press";
}

// The pulled page and the held artwork's "2×" again in English in Studio
// Graphite, the palest preset.
TEST_F(FullPlayerView, PulledAndDoubleSpeedInEnglishInStudioGraphite) {
  play(12, 0);
  i18n::uiLanguage().set("en");
  show({600, 900}, presetContext("studio_graphite"));
  open();
  {
    kit::testing::FakePointer f(root_, 1, kit::PointerDeviceKind::touch);
    f.down({300, 30});
    for (int i = 0; i < 6; ++i) {
      f.wait(200);
      f.moveTo({300, 30 + 10.0 * (i + 1)});
    }
    frame();
    EXPECT_TRUE(golden("full_pulled_en_graphite"));
    f.wait(200);
    f.up();
    frame();
    frame();
  }
  show({1000, 700}, presetContext("studio_graphite"));
  open();
  kit::testing::FakePointer f(root_, 1, kit::PointerDeviceKind::touch);
  f.down({22 + 170, 2 + 44 + 6 + 300});
  advanceMs(600);
  frame();
  EXPECT_TRUE(shows("2×"));
  EXPECT_TRUE(golden("full_double_speed_en_graphite"));
  f.up();
  advanceMs(50);
  frame();
  EXPECT_FALSE(c_.doubleSpeed.value());
  i18n::uiLanguage().set("ru");
}

TEST_F(FullPlayerView, TheUpNextTabListsTheLoadedTracksAfterTheCurrentAndAJumpResumesPlayback) {
  play(45, 0);
  const auto loaded = c_.loadedWindow().size();
  ASSERT_LT(loaded, 45u);
  run(c_.pause());
  show({1000, 700});
  open();
  EXPECT_TRUE(shows("Title t1"));
  EXPECT_TRUE(shows("Title t" + std::to_string(loaded - 1)));
  EXPECT_FALSE(shows("Title t" + std::to_string(loaded))) << "pending tracks are not listed";
  // The first row is the track right after the current one; a tap while
  // paused plays it.
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap({600, 386});
  advanceMs(100);
  EXPECT_EQ(c_.currentIndex(), 1);
  EXPECT_TRUE(c_.activePlayerView().playing());
}

// The round play button: the pause icon while playing, the play icon
// while paused, and a spinner only while a track loads with nothing
// playing, on which a tap still asks to play.
TEST_F(FullPlayerView, ThePlayButtonSpinsOnlyWhileATrackLoadsWithNothingPlaying) {
  play(3, 0);
  size_ = {200, 200};
  root_.setView(provideAppTheme(presetContext("obsidian_violet"),
                                kit::navigator([this](kit::BuildContext& ctx) -> ViewPtr {
                                  home_ = &ctx;
                                  return kit::center(playToggleButton(84));
                                })));
  frame();
  auto shown = [&] {
    for (const char* k : {"l", "p", "s"})
      if (bounds(k)) return std::string(k);
    return std::string("?");
  };
  EXPECT_EQ(shown(), "p") << "playing: the pause icon";
  run(c_.pause());
  frame();
  EXPECT_EQ(shown(), "s") << "paused: the play icon";
  engine_.loadDelay = std::chrono::seconds(2);
  auto next = kit::start(c_.skipNext());
  advanceMs(50);
  frame();
  ASSERT_FALSE(c_.activePlayerView().playing());
  EXPECT_EQ(shown(), "l") << "loading while paused: the spinner";
  // The tap goes to the controller as a play while the load still runs: the
  // engine is asked to play once the loading track is in.
  const std::size_t callsBefore = engine_.calls.size();
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap({100, 100});
  advanceMs(2500);
  frame();
  EXPECT_TRUE(next.ready());
  const std::vector<std::string> after(engine_.calls.begin() + long(callsBefore),
                                       engine_.calls.end());
  EXPECT_NE(std::find(after.begin(), after.end(), "play 0"), after.end())
      << "a tap on the spinner did not ask to play";
  EXPECT_TRUE(c_.activePlayerView().playing()) << "the loaded track plays";
  EXPECT_EQ(shown(), "p");
  engine_.loadDelay = {};
}

// The lyrics tab's corner view stands in the page's bottom-right corner
// while that tab is chosen; choosing another tab takes it away, and the
// lyrics tab puts it back.
TEST_F(FullPlayerView, TheLyricsTabsCornerViewGoesWithAnotherTab) {
  int built = 0;
  setPlayerLyricsBuilder([&built](const core::Track&, OverlaySlot& slot) -> ViewPtr {
    ++built;
    slot.set([](kit::BuildContext&) {
      return kit::keyed(kit::Key("test_lyrics_corner"), kit::sizedBox(60, 30));
    });
    return kit::keyed(kit::Key("test_lyrics_tab"), kit::sizedBox(std::nullopt, 40));
  });
  play(12, 0);
  show({1000, 700});
  open();
  ASSERT_TRUE(pageOpen());
  EXPECT_FALSE(bounds("test_lyrics_corner"));
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  auto choose = [&](const char* tab) {
    const auto box = textBox(tab);
    ASSERT_TRUE(box) << tab;
    m.tap(box->center());
    frame();
    frame();
  };
  choose("Текст");
  ASSERT_TRUE(bounds("test_lyrics_tab"));
  const auto corner = bounds("test_lyrics_corner");
  ASSERT_TRUE(corner) << "the lyrics tab's corner view is not shown";
  EXPECT_NEAR(corner->right, size_.width - 14, 0.5);
  EXPECT_NEAR(corner->bottom, size_.height - 14, 0.5);
  choose("Похожие");
  EXPECT_FALSE(bounds("test_lyrics_corner")) << "the corner view outlived its tab";
  choose("Текст");
  EXPECT_TRUE(bounds("test_lyrics_corner"));
  choose("Далее");
  EXPECT_FALSE(bounds("test_lyrics_corner"));
  EXPECT_GE(built, 2);
  // On the lyrics tab, losing the current track takes the corner view too.
  choose("Текст");
  ASSERT_TRUE(bounds("test_lyrics_corner"));
  run(c_.playQueue({}, 0));
  frame();
  frame();
  ASSERT_FALSE(c_.currentTrack());
  EXPECT_FALSE(bounds("test_lyrics_corner")) << "the corner view outlived the track";
  root_.setView(kit::sizedBox(0, 0));
  frame();
  setPlayerLyricsBuilder({});
}

TEST_F(FullPlayerView, CompactBarGoldensAtEachWidthWithTheScrubBubbleAtBothEnds) {
  showBar(360);
  EXPECT_FALSE(bounds("compact_player_bar")) << "nothing loaded: no bar at all";
  EXPECT_EQ(bounds("compact_bar_progress"), std::nullopt);
  play(12, 0);
  run(c_.seek(std::chrono::seconds(90)));
  for (double w : {300.0, 360.0, 420.0}) {
    showBar(w);
    EXPECT_TRUE(golden("compact_bar_" + std::to_string(int(w))));
  }
  // The bubble stays inside the strip at either end.
  showBar(360);
  const auto strip = bounds("compact_bar_progress");
  ASSERT_TRUE(strip);
  kit::testing::FakePointer f(root_, 1, kit::PointerDeviceKind::touch);
  struct End {
    const char* name;
    double x;
  } ends[] = {{"compact_bar_scrub_start", strip->left + 1},
              {"compact_bar_scrub_end", strip->right - 1}};
  for (const End& e : ends) {
    f.down({e.x, strip->top + 4});
    frame();
    const auto bubble = bounds("compact_bar_bubble");
    ASSERT_TRUE(bubble) << e.name;
    EXPECT_GE(bubble->left, strip->left - 0.5) << e.name;
    EXPECT_LE(bubble->right, strip->right + 0.5) << e.name;
    EXPECT_TRUE(golden(e.name));
    f.cancel();
    frame();
  }
  showBar(360, presetContext("amoled_mono"));
  EXPECT_TRUE(golden("compact_bar_monochrome"));
  i18n::uiLanguage().set("en");
  showBar(420, presetContext("studio_graphite"));
  EXPECT_TRUE(golden("compact_bar_420_en_graphite"));
  i18n::uiLanguage().set("ru");
}

TEST_F(FullPlayerView, CompactBarSeeksFromItsLineOpensThePlayerAndSkipsOnASwipe) {
  run(c_.playQueue(tracks(5, 200), 1));
  showBar(420);
  const auto strip = bounds("compact_bar_progress");
  ASSERT_TRUE(strip);
  // A press at 75 % of the line of a 3:20 track: the bubble says 2:30 and
  // the release seeks there.
  kit::testing::FakePointer f(root_, 1, kit::PointerDeviceKind::touch);
  f.down({strip->left + strip->width() * 0.75, strip->top + 4});
  frame();
  EXPECT_TRUE(shows("2:30"));
  f.up();
  advanceMs(50);
  frame();
  EXPECT_NEAR(double(c_.position().count()) / 1e6, 150, 0.5);
  EXPECT_FALSE(bounds("compact_bar_bubble"));

  // Swipes: slowly 60 px left skips to the next, 60 px right back.
  const auto bar = bounds("compact_player_bar");
  ASSERT_TRUE(bar);
  const kit::Offset mid{bar->left + bar->width() * 0.4, bar->bottom - 30};
  auto swipe = [&](double dx) {
    kit::testing::FakePointer s(root_, 2, kit::PointerDeviceKind::touch);
    s.down(mid);
    for (int i = 1; i <= 10; ++i) {
      s.wait(120);
      s.moveTo({mid.x + dx * i / 10, mid.y});
      frame();
    }
    s.wait(400);
    s.up();
    advanceMs(50);
    frame();
  };
  swipe(-60);
  EXPECT_EQ(c_.currentIndex(), 2);
  swipe(60);
  EXPECT_EQ(c_.currentIndex(), 1);
  swipe(-30);
  EXPECT_EQ(c_.currentIndex(), 1) << "a short slow swipe stays";

  // A 500 px drag is held at 120: the panel follows by a quarter of that,
  // 30 px, and the slow release still skips back.
  const auto before = textBox("Title t1");
  ASSERT_TRUE(before);
  {
    kit::testing::FakePointer s(root_, 2, kit::PointerDeviceKind::touch);
    s.down(mid);
    for (int i = 1; i <= 10; ++i) {
      s.wait(120);
      s.moveTo({mid.x + 50.0 * i, mid.y});
      frame();
    }
    const auto dragged = textBox("Title t1");
    ASSERT_TRUE(dragged);
    EXPECT_NEAR(dragged->left - before->left, 30, 0.5);
    s.wait(400);
    s.up();
    advanceMs(50);
    frame();
  }
  EXPECT_EQ(c_.currentIndex(), 0);
  run(c_.skipNext());
  frame();

  // A tap opens the full-screen player on its up-next tab.
  kit::testing::FakePointer m(root_, 3, kit::PointerDeviceKind::mouse);
  m.tap(mid);
  frame();
  frame();
  EXPECT_EQ(routes(), 2u);
  EXPECT_TRUE(shows(i18n::translate("Далее")));
}

TEST_F(FullPlayerView, TheMenuOffersTheSleepTimerWithItsStateAndTheControlsTheDownload) {
  play(12, 0);
  show({1000, 700});
  open();
  c_.setSleepAfterTracks(3);
  const auto more = bounds("full_player_more");
  ASSERT_TRUE(more);
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap(more->center());
  frame();
  frame();
  EXPECT_TRUE(shows("Таймер сна · Ещё 3 трек(а/ов)"));
  c_.setSleepAfterTracks(std::nullopt);
}

TEST_F(FullPlayerView, ThemeBackgroundAndTheArtworkAccentAskedOncePerAddress) {
  std::vector<std::string> asked;
  std::vector<std::function<void(std::optional<std::uint32_t>)>> answers;
  AccentSource accents;
  accents.cached = [](const std::string&) -> std::optional<std::uint32_t> { return std::nullopt; };
  accents.request = [&](const std::string& url,
                        std::function<void(std::optional<std::uint32_t>)> done) {
    asked.push_back(url);
    answers.push_back(std::move(done));
  };
  AccentSource* before = ambientEnv().accents;
  ambientEnv().accents = &accents;
  // Headless: the backdrop draws no pictures (nothing is fetched).
  auto testBindingBefore = ambientEnv().testBinding;
  ambientEnv().testBinding = [] { return true; };
  kit::ImageCache memory;
  ArtworkImages images(memory, [](std::string, int) -> kit::Task<std::string> {
    throw ArtworkLoadError("no network here");
    co_return std::string();
  });
  ArtworkImages::setShared(&images);
  std::vector<core::Track> list = tracks(3, 200);
  for (auto& t : list) t.artwork = "https://img.example/" + t.id + ".jpg";
  run(c_.playQueue(list, 0));
  show({1000, 700});
  open();
  EXPECT_TRUE(asked.empty()) << "no accent without a theme background";
  EXPECT_FALSE(bounds("player_adaptive_backdrop"));

  ProfileTheme theme;
  theme.mode = ProfileThemeMode::color;
  theme.color = 0xFF2E7D32;
  appProfileTheme().set(theme);
  frame();
  EXPECT_TRUE(bounds("player_adaptive_backdrop")) << "the page shows the theme's backdrop";
  ASSERT_EQ(asked, (std::vector<std::string>{"https://img.example/t0.jpg"}));
  run(c_.skipNext());
  frame();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1], "https://img.example/t1.jpg");
  answers[0](0xFFFF0000u);  // late: for an artwork no longer shown
  answers[1](0xFF00FF00u);
  frame();
  EXPECT_EQ(asked.size(), 2u);

  appProfileTheme().set(ProfileTheme{});
  frame();
  EXPECT_FALSE(bounds("player_adaptive_backdrop"));
  ambientEnv().accents = before;
  ambientEnv().testBinding = testBindingBefore;
  root_.setView(kit::sizedBox(0, 0));
  frame();
  ArtworkImages::setShared(nullptr);
}

}  // namespace
}  // namespace zevo::ui::test

namespace zevo::ui::test {
namespace {

// "Не интересно" waits for the mark: a failed one reaches the page (which
// then says "Не получилось"), and the dislike goes out either way.
// "Не интересно" asks first: "Нет" leaves the queue as it is; "Да" waits
// for the mark, says so (or "Не получилось" when it failed) and skips
// either way.
TEST_F(FullPlayerView, NotInterestedAsksThenReportsTheMarkAndSkips) {
  play(4, 0);
  show({1000, 700});
  open();
  auto tapText = [&](const std::string& text) {
    const auto box = textBox(text);
    ASSERT_TRUE(box) << "nothing shows " << text;
    kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.tap(box->center());
    frame();
    frame();
  };
  tapText("block");
  EXPECT_TRUE(shows("Скрыть трек из волны?"));
  EXPECT_TRUE(shows("Трек «Title t0» больше не будет попадаться в «Моей волне»."));
  tapText("Нет");
  advanceMs(100);
  frame();
  EXPECT_EQ(c_.currentIndex(), 0);
  EXPECT_TRUE(services_.marked.empty());

  tapText("block");
  tapText("Да");
  advanceMs(100);
  frame();
  EXPECT_EQ(services_.marked, (std::vector<std::string>{"youtube:t0"}));
  EXPECT_TRUE(shows("Понял, в волне больше не попадётся"));
  EXPECT_EQ(c_.currentIndex(), 1);

  advanceMs(4500);  // the notice goes
  frame();
  services_.failMark = true;
  tapText("block");
  tapText("Да");
  advanceMs(100);
  frame();
  EXPECT_TRUE(shows("Не получилось"));
  EXPECT_FALSE(shows("Понял, в волне больше не попадётся"));
  EXPECT_EQ(c_.currentIndex(), 2) << "the skip comes although the mark failed";
}

// The seek track of a 4:00 track: a drag to a quarter shows 1:00 and seeks
// there on release, a cancelled drag seeks nowhere, a tap seeks at once.
TEST_F(FullPlayerView, TheSeekTrackSeeksOnReleaseAndACancelledDragNowhere) {
  engine_.durations["/music/t0.mp3"] = 240;
  run(c_.playQueue(tracks(2, 240), 0));
  size_ = {400, 60};
  root_.setView(provideAppTheme(
      presetContext("obsidian_violet"),
      kit::colored(kit::Color::fromARGB(0xFF202030),
                   kit::align(kit::Alignment::topLeft(),
                              kit::sizedBox(400, 56, fullPlayerSeekBar({.width = 400}))))));
  frame();
  auto seeks = [&] {
    std::vector<std::string> out;
    for (const auto& call : engine_.calls)
      if (call.rfind("seek", 0) == 0) out.push_back(call);
    return out;
  };
  const auto before = seeks().size();
  auto dragTo = [&](kit::testing::FakePointer& f, double x) {
    f.down({40, 15});
    for (int i = 1; i <= 6; ++i) {
      f.wait(16);
      f.moveTo({40 + (x - 40) * i / 6, 15});
    }
    frame();
  };
  {
    kit::testing::FakePointer f(root_, 1, kit::PointerDeviceKind::touch);
    dragTo(f, 100);
    EXPECT_TRUE(shows("1:00"));
    EXPECT_TRUE(shows("-3:00"));
    EXPECT_EQ(seeks().size(), before) << "nothing seeks while dragging";
    f.up();
    advanceMs(50);
    frame();
  }
  ASSERT_EQ(seeks().size(), before + 1);
  EXPECT_EQ(seeks().back(), "seek 0 60.0");
  {
    kit::testing::FakePointer f(root_, 2, kit::PointerDeviceKind::touch);
    dragTo(f, 300);
    f.cancel();
    advanceMs(50);
    frame();
  }
  EXPECT_EQ(seeks().size(), before + 1) << "a cancelled drag seeks nowhere";
  kit::testing::FakePointer m(root_, 3, kit::PointerDeviceKind::mouse);
  m.tap({200, 15});
  advanceMs(50);
  frame();
  ASSERT_EQ(seeks().size(), before + 2);
  EXPECT_EQ(seeks().back(), "seek 0 120.0");
}

TEST_F(FullPlayerView, HidingFromTheWaveReportsAFailedMarkAfterTheDislike) {
  play(3, 0);
  run(c_.hideFromWave(c_.loadedWindow()[0]));
  EXPECT_EQ(services_.marked, (std::vector<std::string>{"youtube:t0"}));
  services_.failMark = true;
  bool failed = false;
  run([](PlayerController& c, bool& failed) -> kit::Task<void> {
    try {
      co_await c.hideFromWave(c.loadedWindow()[1]);
    } catch (const std::runtime_error&) {
      failed = true;
    }
  }(c_, failed));
  EXPECT_TRUE(failed);
  ASSERT_EQ(services_.feedback.size(), 2u);
  EXPECT_EQ(services_.feedback[1].outcome, "dislike");
}

// The player bar's "Не интересно" when the library refuses the mark: a full
// disk is said, the failure logged, and the track plays on.
TEST_F(FullPlayerView, APlayerBarMarkTheLibraryRefusesSaysWhyAndSkipsNothing) {
  ui::test::RecordingNotices notices;
  play(3, 0);
  struct Case {
    std::exception_ptr failure;
    std::vector<std::string> said;
  } const cases[] = {
      {std::make_exception_ptr(native::DiskFullError("database or disk is full")),
       {"Не хватает места на диске"}},
      {std::make_exception_ptr(std::runtime_error("library busy")), {}},
  };
  for (const auto& c : cases) {
    notices.shown.clear();
    services_.markFailure = c.failure;
    ::testing::internal::CaptureStderr();
    run(notInterestedAndSkip(c_, c_.loadedWindow()[0]));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[library] not interested failed: "), std::string::npos) << log;
    EXPECT_EQ(notices.shown, c.said);
    ASSERT_TRUE(c_.currentTrack());
    EXPECT_EQ(c_.currentTrack()->id, "t0");
  }
  services_.markFailure = nullptr;
}

TEST(EqualizerSheet, SidePaddingFollowsTheWindowWidth) {
  const std::vector<std::pair<double, double>> cases{{300, 10}, {309.9, 10}, {310, 12},
                                                     {340, 12}, {364, 12},   {365, 16},
                                                     {599, 16}, {600, 24},   {1000, 24}};
  for (auto [width, padding] : cases) EXPECT_EQ(equalizerSheetPadding(width), padding) << width;
}

TEST_F(FullPlayerView, TheMenusEqualiserOpensTheCompactSheetOutsideTheShellAndItsCloseReturns) {
  play(12, 0);
  show({1000, 700});
  open();
  const auto more = bounds("full_player_more");
  ASSERT_TRUE(more);
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap(more->center());
  frame();
  frame();
  const auto entry = textBox("Эквалайзер");
  ASSERT_TRUE(entry) << "no equaliser entry in the track menu";
  m.wait(500);
  m.tap(entry->center());
  frame();
  frame();
  // Not inside the shell: the bottom sheet, at most 0.9 of 700 high.
  const auto sheet = bounds("eq_sheet");
  ASSERT_TRUE(sheet) << "the equaliser sheet did not open";
  EXPECT_LE(sheet->height(), 630.5);
  EXPECT_EQ(routes(), 3u);
  const auto done = textBox("Готово");
  ASSERT_TRUE(done);
  m.wait(500);
  m.tap(done->center());
  frame();
  frame();
  EXPECT_FALSE(bounds("eq_sheet"));
  EXPECT_TRUE(pageOpen());
}

// Outside the shell "Эквалайзер" shows its sheet in the frame it is asked
// in, before any time passes: the native player's equaliser (its three
// fixed bands) is part of the player from its start, so nothing is waited
// for. In a 340 wide window the sheet keeps 12 px at the editor's sides.
TEST_F(FullPlayerView, TheEqualiserSheetOpensAtOnceAndFitsA340WideWindow) {
  play(3, 0);
  for (const char* lang : {"ru", "en"}) {
    SCOPED_TRACE(lang);
    i18n::uiLanguage().set(lang);
    show({340, 700});
    openEqualizer(*home_);
    root_.beginFrame(kit::FrameTime(now_));
    kit::testing::pump(root_, size_);
    ASSERT_TRUE(bounds("eq_sheet")) << "the sheet did not open at once";
    frame();
    frame();
    const auto sheet = bounds("eq_sheet");
    ASSERT_TRUE(sheet);
    EXPECT_LE(sheet->height(), 630.5);
    EXPECT_TRUE(golden(std::string("eq_sheet_340_") + lang));
  }
  i18n::uiLanguage().set("ru");
}

TEST(RoomButtonBadge, MembersOutsideTheChatAndTheUnreadCountInIt) {
  struct Case {
    std::optional<Json> state;
    int unread;
    std::optional<RoomButtonBadge> expected;
  };
  const Json three = {{"members", {{{"id", 1}}, {{"id", 2}}, {{"id", 3}}}}};
  const std::vector<Case> cases{
      {std::nullopt, 4, std::nullopt},  // not in a room
      {three, 0, RoomButtonBadge{"3", false}},
      {Json::object(), 0, RoomButtonBadge{"0", false}},             // no members list
      {Json{{"members", "many"}}, 0, RoomButtonBadge{"0", false}},  // not a list
      {three, 1, RoomButtonBadge{"1", true}},
      {three, 99, RoomButtonBadge{"99", true}},
      {three, 100, RoomButtonBadge{"99+", true}},
  };
  for (const Case& c : cases) EXPECT_EQ(roomButtonBadge(c.state, c.unread), c.expected) << c.unread;
}

// Installed with the full-screen player, the desktop bar's "Слушать вместе"
// reads the process's room session and hears its changes.
TEST_F(FullPlayerView, TheDesktopBarsRoomButtonReadsTheRoomSession) {
  ShellSlots slots;
  installFullScreenPlayer(slots);
  const std::function<PlayerBarRoom()> source = playerBarRoomSource();
  ASSERT_TRUE(source);
  RoomSession& room = roomSession();
  EXPECT_FALSE(source().inRoom);
  ASSERT_TRUE(source().changes);
  int heard = 0;
  kit::Subscription sub = source().changes->listen([&] { ++heard; });
  room.state.set(Json{{"code", "ABCD"}, {"members", Json::array()}});
  room.unreadCount.set(4);
  EXPECT_EQ(heard, 2);
  EXPECT_TRUE(source().inRoom);
  EXPECT_EQ(source().unread, 4);
  room.unreadCount.set(0);
  room.state.set(std::nullopt);
  EXPECT_FALSE(source().inRoom);
  sub.cancel();
  playerBarRoomSource() = {};
  setPlayerLyricsBuilder({});
}

TEST_F(FullPlayerView, TheRoomButtonFollowsTheSessionAndOpensTheRoom) {
  play(3, 0);
  show({1000, 700});
  open();
  RoomSession& room = roomSession();
  EXPECT_FALSE(shows("3"));
  room.state.set(Json{{"code", "ABCD"}, {"members", {{{"id", 1}}, {{"id", 2}}, {{"id", 3}}}}});
  frame();
  EXPECT_TRUE(shows("3"));
  EXPECT_TRUE(golden("full_room_members"));
  room.unreadCount.set(120);
  frame();
  EXPECT_TRUE(shows("99+"));
  EXPECT_FALSE(shows("3"));
  EXPECT_TRUE(golden("full_room_unread"));
  const auto button = bounds("full_player_room");
  ASSERT_TRUE(button);
  // It opens the together sheet (here the rooms module's stand-in).
  int sheets = 0;
  roomSheetOpener() = [&](kit::BuildContext& ctx) {
    ++sheets;
    showRoomDialog(ctx);
  };
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap(button->center());
  frame();
  frame();
  roomSheetOpener() = nullptr;
  EXPECT_EQ(sheets, 1);
  EXPECT_EQ(routes(), 3u);
  EXPECT_TRUE(shows("Слушать вместе"));
  room.unreadCount.set(0);
  room.state.set(std::nullopt);
  frame();
  EXPECT_FALSE(shows("99+"));
}

}  // namespace
}  // namespace zevo::ui::test
