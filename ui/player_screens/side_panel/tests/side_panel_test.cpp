// The side panel over a real player controller on the scripted engine and
// the virtual clock: what the queue and similar-tracks tabs show (goldens,
// Russian and English, the default and the monochrome preset at 340 × 700),
// and what their taps, search, "Очистить", "Моя волна" and the related
// requests (slow, failed, out of order) do.
#include "ui/player_screens/side_panel/side_panel.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/completer.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/base/theme/app_scheme.h"
#include "ui/player/tests/player_test_support.h"
#include "ui/player_screens/side_panel/queue_actions.h"
#include "ui/player_screens/side_panel/queue_model.h"
#include "ui/player_screens/side_panel/queue_panel.h"
#include "ui/player_screens/side_panel/queue_row.h"
#include "ui/player_screens/side_panel/similar_cache.h"
#include "ui/player_screens/side_panel/similar_panel.h"
#include "ui/player_screens/side_panel/tests/player_views_fixture.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/shell_widgets.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using kit::ViewPtr;

Track named(const std::string& id, const std::string& title, const std::string& artist,
            double seconds) {
  return Track{"youtube", id, title, artist, {}, seconds, "/music/" + id + ".mp3"};
}

std::vector<Track> twelve() {
  static const char* titles[] = {
      "Midnight City",  "Холодный свет", "Roygbiv",      "Nightcall",  "Intro", "Teardrop",
      "Svefn-g-englar", "Ночь",          "Windowlicker", "Avril 14th", "Kiara", "Open Eye Signal"};
  std::vector<Track> out;
  for (int i = 0; i < 12; ++i)
    out.push_back(named("t" + std::to_string(i), titles[i],
                        i % 3 == 0 ? "M83" : "Artist " + std::to_string(i), 120 + 17 * i));
  return out;
}

// The related tracks as the test answers them, request by request.
struct ScriptedRelated {
  std::vector<std::pair<std::string, kit::Completer<std::vector<Track>>>> asked;
  static kit::Task<std::vector<Track>> ask(ScriptedRelated* self, Track t) {
    kit::Completer<std::vector<Track>> c;
    self->asked.emplace_back(t.key(), c);
    co_return co_await c.future();
  }
  int count(const std::string& key) const {
    return int(
        std::count_if(asked.begin(), asked.end(), [&](const auto& a) { return a.first == key; }));
  }
};

class SidePanelView : public PlayerTest {
 protected:
  static void SetUpTestSuite() { registerSourceTreeFonts(); }
  void SetUp() override {
    i18n::uiLanguage().set("ru");
    run(c_.init());
    installPlayerController(&c_);
    setRelatedTracksFetch(
        [this](Track t) { return ScriptedRelated::ask(&related_, std::move(t)); });
    similarTracksCache().clear();
    nav_.sideMode = DesktopSideMode::queue;
  }
  void TearDown() override {
    root_.setView(kit::sizedBox(0, 0));
    frame();
    for (auto& [k, c] : related_.asked) c.complete({});
    clock_.settle();
    installPlayerController(nullptr);
    setRelatedTracksFetch({});
    setListeningRoomTest({});
    similarTracksCache().clear();
    i18n::uiLanguage().set("ru");
  }

  void show(ThemeContext theme = presetContext("obsidian_violet"), ViewPtr content = nullptr) {
    const kit::Color bg = kit::Color::fromARGB(theme.theme.colors.surfaceContainerLow.argb);
    root_.setView(provideAppTheme(theme, kit::colored(bg, content ? content : sidePanel(nav_))));
    frame();
  }
  // Two frames 400 ms apart: switches and colour fades have settled.
  void frame() {
    clock_.settle();
    root_.beginFrame(kit::FrameTime(now_ += 16'000));
    kit::testing::pump(root_, size_);
    root_.beginFrame(kit::FrameTime(now_ += 400'000));
    kit::testing::pump(root_, size_);
    clock_.settle();
  }
  bool shows(const std::string& text) { return rootShows(root_, text); }
  ::testing::AssertionResult golden(const std::string& name) {
    return rootMatchesGolden(root_, size_, "ui/player_screens/side_panel/tests/golden", name,
                             tmp_.path(), 300);
  }
  void play(std::vector<Track> list, int start = 0, PlayQueueOptions o = {}) {
    run(c_.playQueue(std::move(list), start, std::move(o)));
    frame();
  }
  // The centre of queue-list item i (below the 60 px of tabs and the 48 px search field).
  kit::Offset itemCentre(int i) const {
    return {170, 60 + 48 + i * kQueueItemExtent + kQueueItemExtent / 2};
  }

  // The similar tab through its states (no track, loading, failed, empty
  // after "Повторить", the list), each checked against `<state>_<suffix>`.
  void similarStates(const char* preset, const std::string& suffix) {
    const bool ru = suffix == "ru";
    nav_.sideMode = DesktopSideMode::related;
    show(presetContext(preset));
    EXPECT_TRUE(golden("similar_no_track_" + suffix));
    EXPECT_TRUE(related_.asked.empty()) << "nothing is asked without a track";

    play(twelve(), 0);
    ASSERT_EQ(related_.count("youtube:t0"), 1);
    EXPECT_TRUE(golden("similar_loading_" + suffix));
    related_.asked.back().second.fail(std::runtime_error("core down"));
    frame();
    EXPECT_TRUE(shows(i18n::translate("Не удалось подобрать похожие треки")));
    EXPECT_TRUE(golden("similar_failed_" + suffix));
    // "Повторить" asks again.
    kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.tap({170, 380});
    frame();
    ASSERT_EQ(related_.count("youtube:t0"), 2);
    related_.asked.back().second.complete({});
    frame();
    EXPECT_TRUE(shows(i18n::translate("Похожие треки не найдены")));
    EXPECT_TRUE(golden("similar_empty_" + suffix));

    // Skip to t1: its answer, which includes t1 itself, is listed with t1 current.
    run(c_.skipNext());
    frame();
    ASSERT_EQ(related_.count("youtube:t1"), 1);
    auto list = twelve();
    list.resize(5);
    related_.asked.back().second.complete(list);
    frame();
    if (ru) {
      EXPECT_TRUE(shows("ПОХОЖЕЕ НА «ХОЛОДНЫЙ СВЕТ»"));
    }
    EXPECT_TRUE(golden("similar_list_" + suffix));
  }

  FakeAudioEngine engine_;
  FakeServices services_;
  PlayerController c_{engine_, services_};
  MemorySettings settings_;
  DesktopNavState nav_{settings_};
  ScriptedRelated related_;
  kit::UiRoot root_;
  kit::Size size_{340, 700};
  std::int64_t now_ = 1'000'000;
  zevo::test::TempDir tmp_;
};

TEST_F(SidePanelView, QueueGoldensInBothLanguagesAndPresets) {
  struct Case {
    const char* name;
    const char* lang;
    const char* preset;
    int tracks;
    int start;
    bool wave;
    const char* query;
  } cases[] = {
      {"queue_empty_ru", "ru", "obsidian_violet", 0, 0, false, ""},
      {"queue_empty_en_mono", "en", "amoled_mono", 0, 0, false, ""},
      {"queue_one_ru", "ru", "obsidian_violet", 1, 0, false, ""},
      {"queue_twelve_ru", "ru", "obsidian_violet", 12, 2, false, ""},
      {"queue_twelve_en_mono", "en", "amoled_mono", 12, 2, false, ""},
      {"queue_results_ru", "ru", "obsidian_violet", 12, 2, false, "m83"},
      {"queue_nothing_found_en", "en", "obsidian_violet", 12, 2, false, "zzz"},
      {"queue_wave_next_ru", "ru", "obsidian_violet", 1, 0, true, ""},
      {"queue_nothing_found_ru", "ru", "obsidian_violet", 12, 2, false, "zzz"},
      // Studio Graphite, the palest preset (the app has no light theme).
      {"queue_empty_en_graphite", "en", "studio_graphite", 0, 0, false, ""},
      {"queue_one_en_graphite", "en", "studio_graphite", 1, 0, false, ""},
      {"queue_twelve_en_graphite", "en", "studio_graphite", 12, 2, false, ""},
      {"queue_results_en_graphite", "en", "studio_graphite", 12, 2, false, "m83"},
      {"queue_nothing_found_en_graphite", "en", "studio_graphite", 12, 2, false, "zzz"},
      {"queue_wave_next_en_graphite", "en", "studio_graphite", 1, 0, true, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    i18n::uiLanguage().set(k.lang);
    run(c_.stop());
    if (k.tracks > 0) {
      auto list = twelve();
      list.resize(std::size_t(k.tracks));
      PlayQueueOptions o;
      o.wave = k.wave;
      if (k.wave)
        o.nextBatch = []() -> kit::Task<std::vector<Track>> { co_return std::vector<Track>{}; };
      run(c_.playQueue(list, k.start, o));
    } else {
      run(c_.playQueue({}, 0));
    }
    root_.setView(kit::sizedBox(0, 0));  // a fresh panel: empty query
    frame();
    show(presetContext(k.preset));
    if (*k.query) {
      kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
      m.tap({170, 60 + 24});
      frame();
      ASSERT_NE(root_.focusManager().textInput(), nullptr);
      root_.focusManager().textInput()->commitText(k.query);
      frame();
    }
    EXPECT_TRUE(golden(k.name));
  }
}

TEST_F(SidePanelView, TheQueueListsTheLoadedWindowAndItsRowsPlayTheirPosition) {
  play(twelve(), 2);
  show();
  EXPECT_TRUE(shows("СЕЙЧАС ИГРАЕТ"));
  EXPECT_TRUE(shows("Roygbiv"));         // current
  EXPECT_TRUE(shows("Nightcall"));       // first upcoming
  EXPECT_FALSE(shows("Midnight City"));  // played: not in the plain list
  EXPECT_TRUE(shows("Очистить"));
  // Item 5 is the third upcoming track (items: caption, current, header).
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap(itemCentre(5));
  advanceMs(200);
  frame();
  EXPECT_EQ(c_.currentIndex(), 5);
  EXPECT_EQ(c_.currentTrack()->title, "Teardrop");
  EXPECT_TRUE(c_.activePlayerView().playing());
}

TEST_F(SidePanelView, SearchCoversPlayedAndCurrentTracksButNeverPendingOnes) {
  std::vector<Track> many;
  for (int i = 0; i < 60; ++i)
    many.push_back(named("p" + std::to_string(i), "Song " + std::to_string(i), "Band", 100));
  many[1].title = "Needle one";
  many[3].title = "Needle current";
  many[55].title = "Needle pending";
  play(many, 3);
  ASSERT_LT(int(c_.loadedWindow().size()), 56) << "the last tracks stay pending";
  show();
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap({170, 60 + 24});
  frame();
  ASSERT_NE(root_.focusManager().textInput(), nullptr);
  root_.focusManager().textInput()->commitText("  NEEDLE ");
  frame();
  EXPECT_TRUE(shows("РЕЗУЛЬТАТЫ (2)"));
  EXPECT_TRUE(shows("Needle one"));
  EXPECT_TRUE(shows("Needle current"));
  EXPECT_FALSE(shows("Needle pending"));
  // The first result is the played track: a tap plays that position.
  m.tap(itemCentre(1));
  advanceMs(200);
  EXPECT_EQ(c_.currentTrack()->title, "Needle one");
}

TEST_F(SidePanelView, AHoveredRowShowsItsMenuButtonAndOutlivesNothing) {
  play(twelve(), 2);
  i18n::uiLanguage().set("en");
  show(presetContext("studio_graphite"));
  {
    kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.hover(itemCentre(4));
    frame();
    EXPECT_TRUE(golden("queue_hovered_en_graphite"));
    m.hover({170, 690});
  }
  i18n::uiLanguage().set("ru");
  root_.setView(kit::sizedBox(0, 0));
  frame();
  show();
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.hover(itemCentre(4));
  frame();
  EXPECT_FALSE(shows("3:08"));  // the hovered row's duration gives way to "Ещё"
  EXPECT_TRUE(golden("queue_hovered_ru"));
  // The hovered rows go with their tab; the pointer leaving them afterwards
  // reaches no row state (the router still knows the old regions).
  m.tap({300, 34});
  frame();
  m.hover({170, 400});
  m.hover({170, 600});
  frame();
  EXPECT_EQ(nav_.sideMode, DesktopSideMode::related);
}

TEST_F(SidePanelView, ClearLeavesTheEndTextOutsideARoomAndOnlyANoticeInOne) {
  play(twelve(), 2);
  show();
  setListeningRoomTest([] { return true; });
  const auto before = c_.loadedWindow().size();
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap({300, itemCentre(2).y + 4});
  advanceMs(100);
  frame();
  EXPECT_EQ(c_.loadedWindow().size(), before) << "a room keeps its order";
  setListeningRoomTest({});
  m.tap({300, itemCentre(2).y + 4});
  advanceMs(200);
  frame();
  EXPECT_EQ(c_.loadedWindow().size(), 3u);  // the played ones and the current one stay
  EXPECT_TRUE(shows("Очередь закончилась"));
}

TEST_F(SidePanelView, TwoQuickPressesOfMyWaveStartOneWave) {
  int starts = 0;
  kit::Completer<bool> done;
  show(presetContext("obsidian_violet"), queuePanel({.startWave = [&]() -> kit::Task<bool> {
         ++starts;
         co_return co_await done.future();
       }}));
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  const kit::Offset button{170, 350 + 40};
  m.tap(button);
  frame();
  m.tap(button);
  frame();
  EXPECT_EQ(starts, 1);
  done.complete(false);
  frame();
  m.tap(button);
  frame();
  EXPECT_EQ(starts, 2) << "idle again after the wave answered";
}

TEST_F(SidePanelView, SimilarGoldensAndTheirStates) {
  similarStates("obsidian_violet", "ru");
  if (HasFatalFailure()) return;
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  // A row tap replaces the queue by the list from that row.
  m.tap({170, 60 + 4 + 3 * kQueueItemExtent + kQueueItemExtent / 2});
  advanceMs(100);
  EXPECT_EQ(c_.loadedWindow().size(), 5u);
  EXPECT_EQ(c_.currentTrack()->id, "t2");
}

// Again in English in Studio Graphite, the palest preset (the app has no
// light theme).
TEST_F(SidePanelView, SimilarGoldensInEnglishInStudioGraphite) {
  i18n::uiLanguage().set("en");
  similarStates("studio_graphite", "en_graphite");
}

// The current item published again for the same track (a new duration, a
// cover upgrade) starts no second request while the first runs, and none
// once its answer is cached.
TEST_F(SidePanelView, ARepublishedItemOfTheSameTrackAsksNothingMore) {
  nav_.sideMode = DesktopSideMode::related;
  show();
  play(twelve(), 0);
  ASSERT_EQ(related_.count("youtube:t0"), 1);
  auto republish = [&] {
    auto& item = c_.mediaSession().item;
    const auto same = item.value();
    item.set(std::nullopt);
    item.set(same);
    frame();
  };
  republish();
  EXPECT_EQ(related_.count("youtube:t0"), 1) << "asked again while the request runs";
  auto list = twelve();
  list.resize(3);
  related_.asked.back().second.complete(list);
  frame();
  republish();
  EXPECT_EQ(related_.count("youtube:t0"), 1) << "asked again with the answer cached";
  EXPECT_TRUE(shows(twelve()[1].title));
}

TEST_F(SidePanelView, ALateAnswerForAnEarlierTrackOnlyFillsTheCache) {
  nav_.sideMode = DesktopSideMode::related;
  play(twelve(), 0);
  show();
  ASSERT_EQ(related_.count("youtube:t0"), 1);
  run(c_.skipNext());
  frame();
  ASSERT_EQ(related_.count("youtube:t1"), 1);
  related_.asked[0].second.complete({named("x", "Late answer", "A", 100)});
  frame();
  EXPECT_FALSE(shows("Late answer"));
  ASSERT_NE(similarTracksCache().find("youtube:t0"), nullptr);
  related_.asked[1].second.complete({named("y", "Right answer", "A", 100)});
  frame();
  EXPECT_TRUE(shows("Right answer"));
  // Back to t0: its cached list shows without a request.
  run(c_.skipPrevious());
  frame();
  EXPECT_EQ(related_.count("youtube:t0"), 1);
  EXPECT_TRUE(shows("Late answer"));
}

TEST_F(SidePanelView, TheChosenTabStaysWhileThePanelClosesAndLyricsWaitsForItsModule) {
  play(twelve(), 0);
  nav_.setSideMode(DesktopSideMode::related);
  show();
  nav_.setSideMode(DesktopSideMode::none);
  frame();
  EXPECT_EQ(shownSideMode(nav_), DesktopSideMode::related);
  EXPECT_TRUE(shows(i18n::translate("Похожие")));
  EXPECT_FALSE(sideLyricsAvailable());
  // The "Текст" tab is inert without the lyrics module; "Далее" switches.
  nav_.setSideMode(DesktopSideMode::related);
  frame();
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.tap({170, 34});
  frame();
  EXPECT_EQ(nav_.sideMode, DesktopSideMode::related);
  m.tap({60, 34});
  frame();
  EXPECT_EQ(nav_.sideMode, DesktopSideMode::queue);
  EXPECT_EQ(sideTabIndex(DesktopSideMode::none), 0);
}

// The side column's resizer: its pill shows on hover and grows while
// dragged; a drag end is reported only after a start.
TEST_F(SidePanelView, TheResizerReportsADragEndOnlyAfterItsStart) {
  int starts = 0, ends = 0;
  double moved = 0;
  size_ = {40, 200};
  ColumnResizerModel model{.key = "desktop_side_resizer",
                           .onStart = [&] { ++starts; },
                           .onEnd = [&] { ++ends; },
                           .onUpdate = [&](double dx) { moved += dx; }};
  show(presetContext("obsidian_violet"), kit::center(kit::sizedBox(8, 200, columnResizer(model))));
  kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
  m.hover({20, 100});
  frame();
  frame();  // the pill's 140 ms run starts on the first frame after the change
  EXPECT_TRUE(golden("resizer_hovered"));
  m.cancel();  // no press: nothing to end
  EXPECT_EQ(ends, 0);
  m.down({20, 100});
  m.cancel();
  frame();
  EXPECT_EQ(ends, starts);
  const int before = starts;
  m.down({20, 100});
  for (int i = 1; i <= 5; ++i) {
    m.wait(16);
    m.moveTo({20 + 6.0 * i, 100});
  }
  frame();
  frame();
  EXPECT_EQ(ends, before) << "still dragging";
  EXPECT_EQ(starts, before + 1);
  EXPECT_TRUE(golden("resizer_dragging"));
  m.up();
  frame();
  EXPECT_EQ(starts, before + 1);
  EXPECT_EQ(ends, starts) << "one end for each start";
  EXPECT_GT(moved, 0);

  // The same pill in Studio Graphite, the palest preset.
  show(presetContext("studio_graphite"), kit::center(kit::sizedBox(8, 200, columnResizer(model))));
  m.hover({20, 100});
  frame();
  frame();
  EXPECT_TRUE(golden("resizer_hovered_graphite"));
  m.down({20, 100});
  for (int i = 1; i <= 5; ++i) {
    m.wait(16);
    m.moveTo({20 + 6.0 * i, 100});
  }
  frame();
  frame();
  EXPECT_TRUE(golden("resizer_dragging_graphite"));
  m.up();
  frame();
  EXPECT_EQ(ends, starts);
}

}  // namespace
}  // namespace zevo::ui::test
