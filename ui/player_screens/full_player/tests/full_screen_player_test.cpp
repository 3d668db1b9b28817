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

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/completer.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/app/i18n/translate.h"
#include "ui/app/tests/source_tree_fonts.h"
#include "ui/common/theme/app_scheme.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/full_player/full_player_seek_bar.h"
#include "ui/player_screens/side_panel/similar_panel.h"
#include "ui/player_screens/side_panel/tests/player_views_fixture.h"
#include "ui/player_screens/track_heatmap_cache.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using kit::ViewPtr;

class MarkingServices : public FakeServices {
 public:
  bool failMark = false;
  std::vector<std::string> marked;
  kit::Task<void> markNotInterested(std::string source, std::string id) override {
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

TEST_F(FullPlayerView, GoldensInEachLayout) {
  play(12, 0);
  run(c_.seek(std::chrono::seconds(90)));
  struct Case {
    const char* name;
    double w, h;
  } cases[] = {{"full_1000x700", 1000, 700},
               {"full_600x900", 600, 900},
               {"full_400x800", 400, 800},
               {"full_600x550", 600, 550}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    show({k.w, k.h});
    open();
    ASSERT_TRUE(pageOpen());
    EXPECT_TRUE(shows("Лучший момент · 1:20"));
    EXPECT_TRUE(shows("1:30"));
    EXPECT_TRUE(shows("-1:50"));
    EXPECT_TRUE(golden(k.name));
  }
  EXPECT_EQ(heatmapAsked.front(), "t0");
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

}  // namespace
}  // namespace zevo::ui::test

namespace zevo::ui::test {
namespace {

// "Не интересно" waits for the mark: a failed one reaches the page (which
// then says "Не получилось"), and the dislike goes out either way.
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

}  // namespace
}  // namespace zevo::ui::test
