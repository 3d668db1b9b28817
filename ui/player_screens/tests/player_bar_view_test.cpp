// The desktop player bar over a real PlayerController (the scripted engine
// on the virtual clock): what it shows idle and playing, the scrub line,
// the transport, "Не интересно", volume and the expanded state, and its
// goldens.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/scheduler/animation_clock.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/artwork/tests/artwork_fixture.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/cover_tint.h"
#include "ui/player_screens/desktop_player_bar.h"
#include "ui/player_screens/player_bar_actions.h"
#include "ui/player_screens/track_heatmap_cache.h"
#include "ui/shell/ambient/profile_theme.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui::test {
namespace {

namespace kt = zevo::kit::testing;
using std::chrono::milliseconds;

// Walks the element tree depth first and returns the bounds of the first element that has this key
// and a render node. An element with the key but no render node does not end the search: its
// children are visited too. Gives nothing when the tree is empty or the key is absent, so tests
// check the result before reading it.
std::optional<kit::Rect> boundsOfKey(kit::UiRoot& root, const kit::Key& key) {
  std::optional<kit::Rect> found;
  std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
    // visitChildren goes on to the siblings after a match; without this return a later element
    // with the same key would replace the first.
    if (found) return;
    if (e.view().key == key && e.renderNode()) {
      found = e.boundsIn();
      return;
    }
    e.visitChildren(visit);
  };
  if (root.rootElement()) visit(*root.rootElement());
  return found;
}

// Joins two clocks that move separately: the virtual clock the controller runs on, moved by
// advanceMs(), and the frame time now_ that is handed to the UI root. A test mounts the bar with
// show(), acts through a fake pointer or the controller, calls settle() to let both catch up, then
// reads texts, bounds, engine calls or a golden.
class PlayerBarView : public PlayerTest {
 protected:
  // The controller is initialised before it is installed, so a bar mounted by a test finds one
  // that is ready.
  void SetUp() override {
    registerSourceTreeFonts();
    run(c_.init());
    installPlayerController(&c_);
  }
  // The bar is replaced by an empty box, and a frame run, while the controller is still installed;
  // only then is the controller withdrawn. The companion and the language are shared by all tests
  // in the process, so they go back to their defaults here even when a test stops early on a
  // failed ASSERT.
  void TearDown() override {
    root_.setView(kit::sizedBox(0.0, 0.0));
    frame();
    installPlayerController(nullptr);
    uiPreferences().progressBarCompanion.set(ProgressBarCompanion::none);
    i18n::uiLanguage().set("ru");
  }

  // Mounts the bar at the given width and at height 130. Calling it again swaps the theme or width
  // without touching playback, since the controller belongs to the fixture: a test may start a
  // track at 1264 and go on at 984.
  void show(double width, std::string preset = "obsidian_violet") {
    size_ = {width, 130};
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", preset, std::nullopt);
    theme.presetId = preset;
    root_.setView(provideAppTheme(
        theme,
        kit::colored(kit::Color::fromARGB(theme.theme.colors.surface.argb),
                     desktopPlayerBar({.nav = &nav_, .openRoom = [this] { ++roomOpened_; }}))));
    frame();
  }
  // Draws two frames, the second 400'000 frame-time units after the first: what the first one
  // starts has time to run before anything is checked. The controller's virtual clock does not
  // move here.
  void frame() {
    now_ += 16'000;
    root_.beginFrame(kit::FrameTime(now_));
    kt::pump(root_, size_);
    now_ += 400'000;
    root_.beginFrame(kit::FrameTime(now_));
    kt::pump(root_, size_);
  }
  // Moves the virtual clock first and draws afterwards, so the frames show the state the
  // controller has reached. settle(50'000) plays 50 s of a track yet costs just the two frames.
  void settle(int ms = 50) {
    advanceMs(ms);
    frame();
  }
  // Compares whole texts, not parts of them: "9" is not found when the bar shows "9+", which the
  // unread badge test relies on.
  bool shows(const std::string& text) {
    auto texts = kt::textsOf(root_);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // Matches the prefix at position 0 and keeps the engine's order, so back() is the latest such
  // call.
  std::vector<std::string> callsStarting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : engine_.calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  // Two tracks of 200 s each, with the first playing. The expected numbers in the tests come from
  // that length: 60 % of the line is 120 s. The ids stay as tracks() made them, "t0" and "t1".
  void playTwo() {
    auto q = tracks(2, 200);
    q[0].title = "Midnight City";
    q[0].artist = "M83";
    run(c_.playQueue(q, 0));
    settle();
  }
  ::testing::AssertionResult golden(const std::string& name) {
    // Brings the tree up to date before it is drawn, for callers that changed something without a
    // frame.
    frame();
    // The picture takes its dimensions from size_, so a golden belongs to the width of the last
    // show(), for example 984 × 130.
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root_.render(cr.get(), size_);
    return zevo::test::matches_golden(
        img.get(),
        std::filesystem::path(ZEVO_SOURCE_DIR) / "ui/player_screens/tests/golden" / (name + ".png"),
        tmp_.path(), {24, 400, {}});
  }

  // The order of these members matters: the controller is given the engine and the services, and
  // the navigation state the settings, so those are built first. Destruction runs backwards, which
  // takes the UI root down before the navigation state and the controller.
  FakeAudioEngine engine_;
  FakeServices services_;
  PlayerController c_{engine_, services_};
  MemorySettings settings_;
  DesktopNavState nav_{settings_};
  kit::UiRoot root_;
  kit::Size size_{1264, 130};
  std::int64_t now_ = 1'000'000;
  int roomOpened_ = 0;
  zevo::test::TempDir tmp_;
};

TEST_F(PlayerBarView, IdleShowsNothingPlayingWithTransportDisabled) {
  show(1264);
  EXPECT_TRUE(shows("Ничего не играет"));
  // Previous and next do nothing without a track.
  kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  // The point is (692, 84), to the right of the bar's middle at 632.
  m.tap({1264.0 / 2 + 28 + 32, 38 + 6 + 40});
  settle();
  EXPECT_TRUE(callsStarting("load").empty());
  EXPECT_TRUE(golden("bar_idle_1264"));
  // The language is set before the next show(), which builds the bar anew with the English texts.
  i18n::uiLanguage().set("en");
  show(984);
  EXPECT_TRUE(shows("Nothing is playing"));
  EXPECT_TRUE(golden("bar_idle_984_en"));
}

TEST_F(PlayerBarView, PlayingShowsTheTrackAndTheProgressMoves) {
  show(1264);
  playTwo();
  EXPECT_TRUE(shows("Midnight City"));
  EXPECT_TRUE(shows("M83"));
  settle(50'000);  // 50 s of 200
  EXPECT_TRUE(golden("bar_playing_1264"));
}

// Another preset and language: idle and playing in Zevo Noir OLED, in
// English.
TEST_F(PlayerBarView, AnotherPresetInEnglish) {
  i18n::uiLanguage().set("en");
  show(1264, "amoled_mono");
  EXPECT_TRUE(golden("bar_idle_1264_en_mono"));
  playTwo();
  settle(50'000);
  // The track goes on playing while the bar is mounted at the other width, so the golden still
  // stands at about 50 s, a quarter of the line.
  show(984, "amoled_mono");
  EXPECT_TRUE(golden("bar_playing_984_en_mono"));
}

// Every state of the bar again in English in Studio Graphite, the palest
// preset (the app has no light theme), each at the width its Russian
// golden in the default preset does not use.
TEST_F(PlayerBarView, EveryStateInEnglishInStudioGraphite) {
  const std::string preset = "studio_graphite";
  // Answers with the same heatmap whichever track is asked about, and is set before anything
  // plays. 80 to 120 s of 200 covers the line from 40 % to 60 %. The cache is shared between
  // tests, so the fetch is taken out again at the end.
  trackHeatmapCache().setFetch([](core::Track) -> kit::Task<std::optional<core::TrackHeatmap>> {
    core::TrackHeatmap h;
    h.levels.assign(100, 0.4f);
    h.best_start_sec = 80;
    h.best_end_sec = 120;
    co_return h;
  });
  i18n::uiLanguage().set("en");
  show(984, preset);
  EXPECT_TRUE(golden("bar_idle_984_en_graphite"));
  playTwo();
  settle(50'000);
  show(1264, preset);
  EXPECT_TRUE(golden("bar_playing_1264_en_graphite"));

  // Hovered: the pills and the best moment (80 to 120 s of 200).
  run(c_.seek(std::chrono::seconds(30)));
  show(1264, preset);
  {
    kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    // The line is inset by 8 on both sides, so a tenth of it is 8 + 1248 × 0.1 = 132.8.
    m.hover({8 + (1264 - 16) * 0.1, 46});
    settle(400);
    EXPECT_TRUE(golden("bar_best_moment_1264_en_graphite"));
    // Leaves the line and waits, so that the hovered look is gone before the next state is drawn.
    m.hover({1264 / 2, 125});
    settle(400);
  }
  // Scrubbing at 60 % of the 984 line.
  show(984, preset);
  {
    kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    // 8 + 968 × 0.6 = 588.8. The golden is taken between press and release, while the scrub is
    // still open; the release then ends it.
    const double x = 8 + (984 - 16) * 0.6;
    m.hover({x, 46});
    settle();
    m.down({x, 46});
    settle();
    EXPECT_TRUE(golden("bar_scrubbing_984_en_graphite"));
    m.up();
    settle();
    m.hover({984 / 2, 125});
    settle(400);
  }
  nav_.setPlayerExpanded(true);
  show(984, preset);
  EXPECT_TRUE(golden("bar_expanded_984_en_graphite"));
  // Collapsed again, because the companions below ride the line, which the expanded state hides.
  nav_.setPlayerExpanded(false);

  struct Companion {
    ProgressBarCompanion companion;
    double width;
    const char* name;
  } companions[] = {{ProgressBarCompanion::car, 984, "bar_car_984_en_graphite"},
                    {ProgressBarCompanion::nyan, 1264, "bar_nyan_1264_en_graphite"}};
  for (const Companion& k : companions) {
    uiPreferences().progressBarCompanion.set(k.companion);
    // Both companions are drawn at the same place, 80 s of 200 or 40 % of the line, however far
    // the track has run by then.
    run(c_.seek(std::chrono::seconds(80)));
    show(k.width, preset);
    settle();
    EXPECT_TRUE(golden(k.name)) << k.name;
  }
  uiPreferences().progressBarCompanion.set(ProgressBarCompanion::none);
  trackHeatmapCache().setFetch({});
}

// While the profile theme follows the track, the bar is filled with the
// dark tint of the playing artwork (here a red cover), once it is sampled.
TEST_F(PlayerBarView, TheTrackModeFillsTheBarWithTheCoversTint) {
  // The image objects are locals, and the shared pointer refers to one of them. It has to be
  // cleared before this test returns, and the bar unmounted before that.
  kit::ImageCache memory{50, 64u << 20};
  testing::FakeCovers covers;
  ArtworkImages images{memory, covers.source()};
  ArtworkImages::setShared(&images);
  const std::string cover = "https://c/bar-tint-red.png";
  covers.files[cover] = testing::fixturePng(96, 96, 0.85, 0.12, 0.1);
  ProfileTheme theme;
  theme.mode = ProfileThemeMode::track;
  // The theme's mode is set before the track plays and the bar is mounted, so the bar comes up
  // already following the track.
  appProfileTheme().set(theme);
  auto q = tracks(2, 200);
  q[0].title = "Midnight City";
  q[0].artist = "M83";
  q[0].artwork = cover;
  run(c_.playQueue(q, 0));
  show(1264);
  // Sampling finishes some time after the bar is mounted. The outcome of the wait itself is not
  // looked at, so the ASSERT below is what reports a tint that never came.
  testing::runUntil([&] { return coverTints().cached(cover).has_value(); });
  ASSERT_TRUE(coverTints().cached(cover)) << "the cover was not sampled";
  // Two pictures have to be in memory, the one sampled for the tint and the one the bar draws;
  // with just the first, the golden could be taken before the cover appears.
  testing::runUntil([&] { return memory.size() >= 2; });  // the bar's own cover too
  settle(20'000);
  EXPECT_TRUE(golden("bar_track_tint_1264"));
  i18n::uiLanguage().set("en");
  show(984, "studio_graphite");
  settle();
  EXPECT_TRUE(golden("bar_track_tint_984_en_graphite"));
  // This cannot be left to TearDown: by then the image locals are gone. The bar is unmounted with
  // a frame first, and the shared images are withdrawn last.
  appProfileTheme().set(ProfileTheme{});
  root_.setView(kit::sizedBox(0.0, 0.0));
  frame();
  ArtworkImages::setShared(nullptr);
}

// With a heatmap the line, shown while the pointer is over it (with the
// time pills), marks the best moment (80 to 120 s of 200) ahead of the
// played part.
TEST_F(PlayerBarView, TheLineMarksTheBestMomentOfTheHeatmap) {
  trackHeatmapCache().setFetch([](core::Track) -> kit::Task<std::optional<core::TrackHeatmap>> {
    core::TrackHeatmap h;
    h.levels.assign(100, 0.4f);
    h.best_start_sec = 80;
    h.best_end_sec = 120;
    co_return h;
  });
  struct Case {
    double width;
    const char* language;
    const char* name;
  } cases[] = {{1264, "ru", "bar_best_moment_1264"}, {984, "en", "bar_best_moment_984_en"}};
  for (const Case& k : cases) {
    i18n::uiLanguage().set(k.language);
    show(k.width);
    // Playback carries over from the first case to the second, so the queue is started once.
    if (!c_.currentTrack()) playTwo();
    // Seeking back gives both cases the same played part, 15 % of the line, though the track has
    // run on in between.
    run(c_.seek(std::chrono::seconds(30)));
    settle();
    kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.hover({8 + (k.width - 16) * 0.1, 46});
    settle(400);
    EXPECT_TRUE(golden(k.name)) << k.name;
    m.hover({k.width / 2, 125});
    settle(400);
  }
  trackHeatmapCache().setFetch({});
}

// Hovered without a heatmap: the line grows and the time pills show the
// position, the duration and the time under the pointer.
TEST_F(PlayerBarView, HoveredTheLineShowsTheTimePills) {
  struct Case {
    double width;
    const char* language;
    const char* preset;
    const char* suffix;
  } cases[] = {{1264, "ru", "obsidian_violet", "_1264"},
               {984, "en", "studio_graphite", "_984_en_graphite"}};
  for (const Case& k : cases) {
    i18n::uiLanguage().set(k.language);
    // Emptied before the fetch that finds nothing is set, so a heatmap kept from an earlier test
    // or case cannot mark the line.
    trackHeatmapCache().clear();
    trackHeatmapCache().setFetch([](core::Track) -> kit::Task<std::optional<core::TrackHeatmap>> {
      co_return std::nullopt;
    });
    show(k.width, k.preset);
    playTwo();
    run(c_.seek(std::chrono::seconds(30)));
    settle();
    {
      kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
      // Three quarters of the line is 150 s of 200, hence the "2:30" expected below at either
      // width: x is 944 in the wide bar and 734 in the narrow one.
      m.hover({8 + (k.width - 16) * 0.75, 46});
      settle(400);
      EXPECT_TRUE(shows("2:30")) << "the time under the pointer";
      EXPECT_TRUE(golden(std::string("bar_hovered_pills") + k.suffix)) << k.width;
      m.hover({k.width / 2, 125});
      settle(400);
    }
  }
  trackHeatmapCache().setFetch({});
  trackHeatmapCache().clear();
}

// "Слушать вместе" follows the installed room: no badge outside a room, a
// primary dot in one, the unread count in an error pill ("9+" from 10); a
// tap opens the room.
TEST_F(PlayerBarView, TheRoomButtonFollowsTheRoomAndItsUnreadCount) {
  // The source below reads these by reference, and the bar listens through the merged listenable,
  // so all three must outlive the mounted bar.
  kit::ValueNotifier<bool> inRoom{false};
  kit::ValueNotifier<int> unread{0};
  const kit::MergedListenable changes = kit::merge({&inRoom, &unread});
  // Hands out the current values together with what to listen to. It is installed before show(),
  // so the bar finds the room when it is first built.
  playerBarRoomSource() = [&] { return PlayerBarRoom{&changes, inRoom.value(), unread.value()}; };
  show(1264);
  playTwo();
  struct Case {
    bool inRoom;
    int unread;
    const char* badge;  // none: no text badge
  } cases[] = {{false, 0, nullptr}, {true, 0, nullptr}, {false, 3, "3"},
               {true, 3, "3"},      {true, 9, "9"},     {true, 12, "9+"}};
  // The unread count shows whether or not the user is in the room, as the case {false, 3} demands;
  // a count of 0 gives no text in either state.
  for (const Case& k : cases) {
    inRoom.set(k.inRoom);
    unread.set(k.unread);
    frame();
    // All three texts are checked in each case, so a badge left over from the case before fails
    // too: with 12 unread, "9+" must be there and both "3" and "9" absent.
    for (const char* text : {"3", "9", "9+"})
      EXPECT_EQ(shows(text), k.badge && std::string(k.badge) == text)
          << k.inRoom << " " << k.unread << " " << text;
  }
  // The last case left the room joined, so this golden shows the pill inside a room, and the next,
  // with the count at 0, the dot.
  unread.set(3);
  frame();
  EXPECT_TRUE(golden("bar_room_unread_1264"));
  unread.set(0);
  frame();
  EXPECT_TRUE(golden("bar_room_1264"));
  // The button (34 wide) sits left of the volume group's mute button (32).
  const auto slider = boundsOfKey(root_, kit::Key("desktop_volume_slider"));
  ASSERT_TRUE(slider);
  kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  // 17 is half of the room button's 34, which puts the tap on its middle.
  m.tap({slider->left - 32 - 17, slider->center().y});
  settle();
  EXPECT_EQ(roomOpened_, 1);
  root_.setView(kit::sizedBox(0.0, 0.0));  // before the notifiers go
  frame();
  // The lambda refers to the locals above and must not stay installed after they are gone.
  playerBarRoomSource() = {};
}

TEST_F(PlayerBarView, TheChosenCompanionRidesTheLine) {
  struct Case {
    ProgressBarCompanion companion;
    const char* name;
    double width;
  } cases[] = {{ProgressBarCompanion::car, "bar_car_1264", 1264},
               {ProgressBarCompanion::nyan, "bar_nyan_984", 984}};
  for (const Case& k : cases) {
    uiPreferences().progressBarCompanion.set(k.companion);
    show(k.width);
    if (!c_.currentTrack()) playTwo();
    settle(80'000);  // 80 s of 200
    EXPECT_TRUE(golden(k.name)) << k.name;
    // Rewound so that the next case's 80 s also end at 40 % of the line; without this it would be
    // drawn at about 160 s.
    run(c_.seek(std::chrono::seconds(0)));
  }
}

// The "Ещё" menu in the panel tint with its icons, opened upwards from the
// bar: the track rows and the four settings, or the settings alone.
TEST_F(PlayerBarView, TheMoreMenuWithAndWithoutATrack) {
  struct Case {
    bool withTrack;
    const char* preset;
    const char* language;
    const char* name;
  } cases[] = {{false, "obsidian_violet", "ru", "bar_menu_no_track"},
               {false, "studio_graphite", "en", "bar_menu_no_track_en_graphite"},
               {true, "obsidian_violet", "ru", "bar_menu_track"},
               {true, "studio_graphite", "en", "bar_menu_track_en_graphite"}};
  // The cases without a track have to come first: once playTwo() has run, the controller keeps its
  // track for the rest of the loop.
  for (const Case& k : cases) {
    const bool withTrack = k.withTrack;
    if (withTrack && !c_.currentTrack()) playTwo();
    i18n::uiLanguage().set(k.language);
    // Set here and not through show(), which would make the surface 130 high: the menu opens
    // upwards and needs the 490 above the bar.
    size_ = {1264, 620};
    ThemeContext theme;
    theme.theme = selectAppTheme("violet", k.preset, std::nullopt);
    theme.presetId = k.preset;
    // Drops the previous case's navigator along with the menu still open in it, so each case
    // starts with the menu closed.
    root_.setView(kit::sizedBox(0.0, 0.0));
    frame();
    root_.setView(provideAppTheme(
        theme, kit::navigator([this, theme](kit::BuildContext&) {
          // The theme is captured by value, because the builder is kept in the view and the local
          // belongs to this pass of the loop.
          return kit::colored(
              kit::Color::fromARGB(theme.theme.colors.surface.argb),
              kit::align(kit::Alignment::bottomCenter(),
                         kit::sizedBox(std::nullopt, 130, desktopPlayerBar({.nav = &nav_}))));
        })));
    frame();
    const auto more = boundsOfKey(root_, kit::Key("desktop_player_more"));
    ASSERT_TRUE(more);
    kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.tap(more->center());
    frame();
    const bool ru = k.language == std::string("ru");
    EXPECT_TRUE(shows(ru ? "Таймер сна" : "Sleep timer"));
    // The track row is checked both ways: present with a track, absent without one.
    EXPECT_EQ(shows(ru ? "Волна по треку" : "Track wave"), withTrack);
    EXPECT_TRUE(golden(k.name)) << k.name;
  }
}

TEST_F(PlayerBarView, AClickAtSixtyPercentOfTheLineSeeksThere) {
  show(1264);
  playTwo();
  kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  // 8 + 1248 × 0.6 = 756.8, which stands for 0.6 × 200 = 120 s, the position in the expected call.
  const double x = 8 + (1264 - 16) * 0.6;
  m.hover({x, 46});
  settle();
  m.down({x, 46});
  settle();
  EXPECT_TRUE(golden("bar_scrubbing_1264")) << "the pills show while the pointer is down";
  m.up();
  settle();
  auto seeks = callsStarting("seek");
  ASSERT_FALSE(seeks.empty());
  EXPECT_EQ(seeks.back(), "seek 0 120.0");
}

// A seek is sent once, on release, from the pointer's last x; its y does not matter once the drag
// has begun.
TEST_F(PlayerBarView, ADragSeeksOnReleaseAndACancelDoesNot) {
  show(1264);
  playTwo();
  kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  const double w = 1264 - 16;
  m.down({8 + w * 0.2, 46});
  m.moveTo({8 + w * 0.25, 46});
  settle();
  EXPECT_TRUE(callsStarting("seek").empty()) << "nothing seeks while dragging";
  // Half of the line is 100 s, so the expected call shows that the final position counts, not the
  // 20 % of the press or the 25 % passed on the way.
  m.moveTo({8 + w * 0.5, 80});  // out of the zone: the drag goes on
  m.up();
  settle();
  ASSERT_EQ(callsStarting("seek").size(), 1u);
  EXPECT_EQ(callsStarting("seek").back(), "seek 0 100.0");

  // The cancelled press is at 90 %; had it been taken as a release, a second seek to 180 s would
  // be counted.
  kt::FakePointer t(root_, 2, kit::PointerDeviceKind::touch);
  t.down({8 + w * 0.9, 46});
  t.cancel();
  settle();
  EXPECT_EQ(callsStarting("seek").size(), 1u);
}

TEST_F(PlayerBarView, ExpandedHidesTheLineAndTheTogglesReturnToThePanel) {
  show(1264);
  playTwo();
  nav_.setPlayerExpanded(true);
  frame();
  kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  // The same point seeks to 120 s when the bar is collapsed; with the line hidden the tap must
  // reach no seek.
  m.tap({8 + (1264 - 16) * 0.6, 46});
  settle();
  EXPECT_TRUE(callsStarting("seek").empty());
  EXPECT_TRUE(golden("bar_expanded_1264"));
}

// The bar listens to the navigation for the expanded state and the side
// buttons only: a page switch leaves its layer unpainted.
TEST_F(PlayerBarView, APageSwitchLeavesTheBarAsItIsAndExpandingRepaintsIt) {
  // Mounted by hand instead of with show(), because the bar needs a keyed repaint boundary of its
  // own whose paints can be counted.
  ThemeContext theme;
  theme.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
  const kit::Key layer("bar_layer");
  root_.setView(provideAppTheme(
      theme, kit::keyed(layer, kit::repaintBoundary(desktopPlayerBar({.nav = &nav_})))));
  frame();
  kit::RenderNode* node = nullptr;
  // Keeps the first render node found under the key; the walk itself runs on through the whole
  // tree.
  std::function<void(kit::Element&)> find = [&](kit::Element& e) {
    if (!node && e.view().key == layer) node = e.renderNode();
    e.visitChildren(find);
  };
  find(*root_.rootElement());
  ASSERT_NE(node, nullptr);
  // The baseline is read after the first frames, so the initial painting is not counted against
  // the page switches.
  const int painted = node->debugPaintCount();
  for (DesktopNavTab t : {DesktopNavTab::search, DesktopNavTab::library, DesktopNavTab::home}) {
    nav_.select(t);
    frame();
  }
  EXPECT_EQ(node->debugPaintCount(), painted);
  nav_.setPlayerExpanded(true);
  frame();
  EXPECT_GT(node->debugPaintCount(), painted);
}

TEST_F(PlayerBarView, NotInterestedSkipsWithTwoAndStopsWithOne) {
  show(1264);
  playTwo();
  ASSERT_EQ(c_.currentTrack()->id, "t0");
  // Looks the pill up anew on each call, since its place may change with the track. The tap goes
  // 18 in from the pill's right edge, 3 of inset and 15 to the button's middle.
  auto notInterested = [&] {
    auto pill = boundsOfKey(root_, "desktop_player_track_actions");
    EXPECT_TRUE(pill);
    if (!pill) return;
    kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.tap({pill->right - 3 - 15, pill->top + pill->height() / 2});
    settle(200);
  };
  notInterested();
  EXPECT_EQ(c_.currentTrack()->id, "t1") << "two loaded: skips";
  EXPECT_TRUE(c_.activePlayerView().playing());

  // A queue of one leaves nothing to skip to, so the same tap has to stop playback.
  run(c_.playQueue(tracks(1, 200, "one"), 0));
  settle();
  ASSERT_EQ(c_.loadedWindow().size(), 1u);
  notInterested();
  EXPECT_FALSE(c_.activePlayerView().playing()) << "one loaded: stops";
}

TEST_F(PlayerBarView, TheWheelOverTheVolumeUnmutesInSteps) {
  show(1264);
  playTwo();
  run(c_.setVolume(0.7));
  run(c_.toggleMute());
  settle();
  ASSERT_TRUE(c_.muted.value());
  auto slider = boundsOfKey(root_, "desktop_volume_slider");
  ASSERT_TRUE(slider);
  kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  // One wheel step up from mute counts from zero, not from the remembered 0.7: the volume becomes
  // 0.05, where going on from the old value would give 0.75.
  m.scroll({slider->left + 10, slider->top + 5}, {0, -20});
  settle();
  EXPECT_FALSE(c_.muted.value());
  EXPECT_NEAR(c_.volume.value(), 0.05, 1e-9);
  // A press on the slider sets the value under the pointer.
  m.tap({slider->left + slider->width() / 2, slider->top + slider->height() / 2});
  settle();
  // The tolerance allows for the slider's geometry, as its middle need not map to exactly 0.5.
  EXPECT_NEAR(c_.volume.value(), 0.5, 0.02);
}

// With nothing playing the cover, the title and the play button start My
// Wave; a second click while it starts does nothing.
TEST_F(PlayerBarView, NothingPlayingTheCoverTitleAndPlayStartOneWave) {
  int starts = 0;
  std::optional<kit::Completer<void>> pending;
  // Stands in for the real start: it counts the call and then stays suspended on a fresh completer
  // until the test completes it. That holds the wave in its starting state for as long as the
  // second click needs.
  myWaveStartOverride() = [&]() -> kit::Task<void> {
    ++starts;
    pending.emplace();
    co_await pending->future();
  };
  show(1264);
  const auto box = boundsOfKey(root_, "desktop_player_bar_container");
  const auto play = boundsOfKey(root_, "desktop_player_play");
  ASSERT_TRUE(box && play);
  const double y = box->center().y;
  // Offsets from the bar's left edge: 18 of padding and half of the 52 wide cover give 44; past
  // the cover and a gap of 12, 20 into the title gives 102.
  const kit::Offset places[] = {{box->left + 18 + 26, y},            // the cover
                                {box->left + 18 + 52 + 12 + 20, y},  // the title
                                play->center()};
  kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  int expected = 0;
  for (const kit::Offset& at : places) {
    m.tap(at);
    settle();
    m.tap(at);
    settle();
    // The expected count grows by one per place, 1, 2 and 3, though each place is clicked twice.
    EXPECT_EQ(starts, ++expected) << "one start for two clicks at " << at.x;
    // Ends this start and lets the suspended task resume, otherwise the click at the next place
    // would still fall into it and be ignored.
    pending->complete();
    settle();
  }
  // The override refers to the local counter and completer, so it is removed before they go.
  myWaveStartOverride() = {};
}

TEST_F(PlayerBarView, TransportFollowsTheController) {
  show(1264);
  playTwo();
  auto play = boundsOfKey(root_, "desktop_player_play");
  ASSERT_TRUE(play);
  kt::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap(play->center());
  settle();
  EXPECT_FALSE(c_.activePlayerView().playing());
  m.tap(play->center());
  settle();
  EXPECT_TRUE(c_.activePlayerView().playing());
  // Past the play button's right edge come a gap of 10 and half of the next button, 17.
  m.tap({play->right + 10 + 17, play->center().y});  // next
  settle(200);
  EXPECT_EQ(c_.currentTrack()->id, "t1");
}

}  // namespace
}  // namespace zevo::ui::test

namespace zevo::ui::test {
namespace {

// The companion's beat ticks only while something moves: playing, then a
// decay after the pause, then nothing at all.
TEST_F(PlayerBarView, ThePulseTicksWhilePlayingAndStopsOnceItHasDecayed) {
  // The clock is one shared instance, so its quality, and the matching preference, are put back to
  // smooth at the end for the tests that follow.
  auto& clock = kit::AnimationClock::instance();
  clock.configure(kit::AnimationQuality::reduced);
  uiPreferences().animationQuality.set(kit::AnimationQuality::reduced);
  show(1264);
  // An empty interval means that no timer is set; this is the baseline for the checks after the
  // companion is chosen.
  EXPECT_FALSE(clock.timerInterval()) << "nothing ticks without a companion";
  uiPreferences().progressBarCompanion.set(ProgressBarCompanion::car);
  playTwo();
  settle();
  ASSERT_TRUE(clock.timerInterval());
  EXPECT_EQ(*clock.timerInterval(), milliseconds(85)) << "the beat is a fast subscriber";
  run(c_.pause());
  settle();
  EXPECT_TRUE(clock.timerInterval()) << "the beat decays after the pause";
  // 50 ms after the pause the beat was still fading; 3 s more must be enough for it to end. The
  // later 5 s check that it does not start again by itself.
  settle(3000);
  EXPECT_FALSE(clock.timerInterval()) << "a decayed pulse stops the ticker";
  settle(5000);
  EXPECT_FALSE(clock.timerInterval());
  uiPreferences().animationQuality.set(kit::AnimationQuality::smooth);
  clock.configure(kit::AnimationQuality::smooth);
}

}  // namespace
}  // namespace zevo::ui::test
