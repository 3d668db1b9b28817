// The week and history pages as the user sees them: PNG goldens in both
// languages, the filter through the shell's search field, clearing, and
// loads that finish out of order.
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/png_compare.h"
#include "tests/support/temp_dir.h"
#include "toolkit/async/completer.h"
#include "toolkit/async/main_context.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_tilt.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/app_revisions.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/memory_profile.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/stats/history_page.h"
#include "ui/stats/my_week_page.h"
#include "ui/stats/tests/page_view.h"
#include "ui/stats/tests/stats_fixture.h"

namespace zevo::ui::testing {
namespace {

namespace fs = std::filesystem;

// Shows one page at a time in a PageView with hand-written dependencies. Their callbacks capture
// the fixture, and tests steer them through its public members: lists of gates hold loads back,
// flags choose answers, and counters and lists record calls. The constructor sets process-wide
// state such as the time zone, wall clock and cached results, which the destructor restores or
// empties.
class StatsPages : public ::testing::Test {
 protected:
  StatsPages() : nav(navSettings) {
    registerSourceTreeFonts();
    if (const char* tz = std::getenv("TZ")) oldTz_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
    statsWallClock() = [] { return kNoon; };
    setTestBinding(true);
    i18n::uiLanguage().set("ru");
    // A summary left by an earlier test would be drawn at once, before the page's own load ends.
    lastWeekSummary().reset();
    lastLoadedHistory().reset();
  }
  ~StatsPages() override {
    // The loads a test let go last run now, while the data they read (the
    // summaries, the gates) is still here.
    page.clear();
    statsWallClock() = {};
    setTestBinding(false);
    lastWeekSummary().reset();
    lastLoadedHistory().reset();
    if (oldTz_) {
      setenv("TZ", oldTz_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  void show(kit::ViewPtr view, kit::Size s) { page.show(std::move(view), s); }
  void pump() { page.pump(); }
  bool shows(const std::string& text) { return page.shows(text); }
  void tapText(const std::string& text) { page.tapText(text); }
  ::testing::AssertionResult golden(const std::string& name) {
    return page.golden(name, dir_.path());
  }

  static WeekSummary week() {
    WeekSummary s;
    s.today = kNoon - 12 * kHour;
    s.weekStart = s.today - 6 * kDayMs;
    s.hoursByDay = {0.5, 0, 1.2, 0.8, 0, 2.1, 0.4};
    s.playsByDay = {6, 0, 14, 9, 0, 25, 5};
    // Adds up to 5 hours; against 3 the week before, the page shows +2.
    for (double h : s.hoursByDay) s.totalHours += h;
    s.previousWeekHours = 3;
    s.plays = 59;
    s.topArtist = std::make_pair(std::string("Dawn Patrol"), 21);
    const char* titles[] = {"Night Drive", "Ночной город", "Quiet Hours", "Low Tide", "Signal"};
    const char* artists[] = {"Dawn Patrol", "Кино", "Low Tide", "Dawn Patrol", ""};
    for (int i = 0; i < 5; ++i) {
      core::Track t = track(std::to_string(i + 1), artists[i], 180 + 13 * i);
      t.title = titles[i];
      // Play counts fall 12, 10, 8, 6, 4, so the list is already in rank order.
      s.topTracks.emplace_back(t, 12 - 2 * i);
    }
    return s;
  }

  std::shared_ptr<MyWeekDeps> weekDeps() {
    auto d = std::make_shared<MyWeekDeps>();
    d->computeWeek = [this]() -> kit::Task<WeekSummary> {
      ++weekLoads;
      // A non-empty list switches holding on. Its first gate is the switch and no load waits on
      // it; each held load appends its own, so the first held load waits on gates[1].
      if (!gates.empty()) {
        kit::Completer<void> gate;
        // The list gets a copy that completes the same future; the local one stays in the
        // coroutine frame, so the list may grow or be cleared during the wait.
        gates.push_back(gate);
        co_await gate.future();
      }
      if (weekFails) throw std::runtime_error("store unreadable");
      co_return summaries.empty() ? week()
                                  : summaries.at(std::size_t(weekLoads - 1) % summaries.size());
    };
    d->favoriteTracks = []() -> kit::Task<std::vector<core::Track>> {
      co_return std::vector<core::Track>{track("1", "Dawn Patrol")};
    };
    d->share = [this](kit::BuildContext&, const WeekSummary&) { ++shares; };
    return d;
  }

  std::vector<ListenedTrack> history() {
    std::vector<ListenedTrack> h;
    auto add = [&](const std::string& id, const std::string& title, const std::string& artist,
                   std::int64_t at) {
      core::Track t = track(id, artist, 200);
      t.title = title;
      h.push_back({t, at});
    };
    // Newest first: two entries of today, one of yesterday and one 40 days back, on January 30.
    add("1", "Night Drive", "Dawn Patrol", kNoon - kHour);
    add("2", "Ночной город", "Кино", kNoon - 2 * kHour);
    add("3", "Quiet Hours", "Low Tide", kNoon - kDayMs);
    add("4", "Signal", "Dawn Patrol", kNoon - 40 * kDayMs);
    return h;
  }

  std::shared_ptr<HistoryDeps> historyDeps() {
    auto d = std::make_shared<HistoryDeps>();
    d->load = [this]() -> kit::Task<std::vector<ListenedTrack>> {
      ++historyLoads;
      if (!historyGates.empty()) {
        kit::Completer<void> gate;
        historyGates.push_back(gate);
        // Taken before the wait, because later loads lengthen the list. The first held load sees
        // 2, the switch and its own gate, and answers empty; the others answer the full history.
        const std::size_t mine = historyGates.size();
        co_await gate.future();
        co_return mine == 2 ? std::vector<ListenedTrack>{} : history();
      }
      co_return cleared ? std::vector<ListenedTrack>{} : history();
    };
    d->clear = [this]() -> kit::Task<void> {
      // Set before the revision is bumped, so the reload that follows finds an empty history.
      cleared = true;
      bump(listenStatsRevision());
      co_return;
    };
    // Read at call time, so a test can change the answer between two taps.
    d->confirmClear = [this](kit::BuildContext&) -> kit::Task<bool> { co_return confirmAnswer; };
    d->notice = [this](const std::string& t, int s) {
      notices.push_back(t + "|" + std::to_string(s));
    };
    d->play = [this](std::vector<core::Track> t, int i) {
      played = std::move(t);
      playedAt = i;
    };
    return d;
  }

  zevo::test::TempDir dir_;
  // The members below are destroyed before this one. That is why the destructor clears the page
  // itself: left to PageView's own destructor, queued work would run after the gates and summaries
  // are gone.
  PageView page;
  std::optional<std::string> oldTz_;

 public:
  MemorySettings navSettings;
  DesktopNavState nav;
  int weekLoads = 0, historyLoads = 0, shares = 0;
  bool weekFails = false, cleared = false, confirmAnswer = true;
  std::vector<WeekSummary> summaries;
  std::vector<kit::Completer<void>> gates, historyGates;
  std::vector<std::string> notices;
  std::vector<core::Track> played;
  // -1 until something is played, as 0 is a real index.
  int playedAt = -1;
};

TEST_F(StatsPages, MyWeekSideBySideAndNarrowInBothLanguages) {
  show(std::make_shared<MyWeekPage>(&nav, weekDeps()), {1280, 820});
  EXPECT_TRUE(shows("Твоя неделя"));
  EXPECT_TRUE(shows("5 мар — 11 мар"));
  EXPECT_TRUE(shows("5 ч"));
  EXPECT_TRUE(shows("+2 ч"));
  EXPECT_TRUE(shows("Dawn Patrol"));
  EXPECT_TRUE(shows("Топ недели"));
  // Tuesday is the peak with 2.1 hours, 126 minutes, and 25 plays.
  EXPECT_TRUE(shows("Пик · Вт, 2 ч 6 мин · 25 треков"));
  EXPECT_TRUE(shows("12\u00D7"));
  EXPECT_TRUE(golden("my_week_ru_1280"));
  i18n::uiLanguage().set("en");
  show(std::make_shared<MyWeekPage>(&nav, weekDeps()), {700, 820});
  EXPECT_TRUE(shows("Your week"));
  EXPECT_TRUE(shows("Mar 5 — Mar 11"));
  EXPECT_TRUE(golden("my_week_en_700"));
  tapText("Share");
  EXPECT_EQ(shares, 1);
  i18n::uiLanguage().set("ru");
}

// Each arrangement (side by side or stacked, one or two columns) places the
// one set of children: every row, its cover and the rhythm chart exist once,
// whatever the width.
TEST_F(StatsPages, MyWeekBuildsEachRowAndTheChartOnce) {
  for (const double width : {1280.0, 700.0}) {
    show(std::make_shared<MyWeekPage>(&nav, weekDeps()), {width, 820});
    // The texts are counted because shows() would also pass with a hidden second copy.
    const auto texts = kit::testing::textsOf(page.root);
    for (const char* t : {"Night Drive", "Ритм прослушиваний", "Топ недели"})
      EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string(t)), 1) << t << " at " << width;
  }
}

// The artist of the week leans towards the pointer: the side under it comes
// nearer by up to 0.1 rad about each axis, and it settles flat on leaving.
TEST_F(StatsPages, MyWeekArtistPictureLeansTowardsThePointer) {
  show(std::make_shared<MyWeekPage>(&nav, weekDeps()), {1280, 820});
  kit::RenderTilt* tilt = nullptr;
  // The header keeps the layout it does not show: the laid-out one counts.
  std::function<void(kit::RenderNode*)> find = [&](kit::RenderNode* n) {
    // The walk goes through the whole tree without stopping; a tilt of zero width is passed over.
    if (auto* t = dynamic_cast<kit::RenderTilt*>(n); t && t->size().width > 0) tilt = t;
    for (auto& c : n->children()) find(c.get());
  };
  find(page.root.renderRoot());
  ASSERT_TRUE(tilt);
  const kit::Rect box = tilt->rectIn(nullptr);
  EXPECT_DOUBLE_EQ(box.width(), 112);
  EXPECT_DOUBLE_EQ(box.height(), 112);
  struct Case {
    kit::Offset at;  // within the square
    double turnX, turnY;
  };
  // With 56 as the centre, turnY is (x / 56 - 1) * 0.1 and turnX the same for y with the sign
  // reversed: y = 28 gives 0.05.
  const Case cases[] = {
      {{111, 56}, 0, (111.0 / 56 - 1) * 0.1},
      {{0, 0}, 0.1, -0.1},
      {{112, 112}, -0.1, 0.1},
      {{56, 28}, 0.05, 0},
  };
  kit::testing::FakePointer mouse(page.root, 1, kit::PointerDeviceKind::mouse);
  for (const Case& c : cases) {
    // A point at 112 lies on the far edge, so it is pulled in to 111.5, inside the square; the
    // turn there is about 0.099, within the tolerance of 0.1.
    mouse.hover(box.topLeft() + kit::Offset{std::min(c.at.x, 111.5), std::min(c.at.y, 111.5)});
    page.advance(750);
    EXPECT_NEAR(tilt->turnX(), c.turnX, 0.003) << c.at.x << "," << c.at.y;
    EXPECT_NEAR(tilt->turnY(), c.turnY, 0.003) << c.at.x << "," << c.at.y;
  }
  mouse.hover(box.topLeft() + kit::Offset{-40, 56});
  page.advance(750);
  // Exact zero, not a near value: the picture must come to rest flat.
  EXPECT_EQ(tilt->turnX(), 0);
  EXPECT_EQ(tilt->turnY(), 0);
}

TEST_F(StatsPages, MyWeekEmptyAndAFirstPageWaitsWhileALaterOneShowsTheLastWeek) {
  WeekSummary none = week();
  // Zero plays alone makes the week empty; the hours and top tracks are still filled in.
  none.plays = 0;
  summaries = {none};
  gates.emplace_back();  // hold the load
  show(std::make_shared<MyWeekPage>(&nav, weekDeps()), {1280, 820});
  EXPECT_FALSE(shows("Твоя неделя")) << "the first page of a process waits for its week";
  gates.back().complete();
  for (auto& g : gates) g.complete();
  gates.clear();
  pump();
  EXPECT_TRUE(shows("Нет данных за эту неделю"));
  EXPECT_TRUE(golden("my_week_empty_ru_1280"));
  i18n::uiLanguage().set("en");
  pump();
  show(std::make_shared<MyWeekPage>(&nav, weekDeps()), {1280, 820});
  EXPECT_TRUE(golden("my_week_empty_en_1280"));
  i18n::uiLanguage().set("ru");
  // A later page starts from the last week at once.
  summaries = {week()};
  lastWeekSummary() = week();
  // The held load cannot supply a week yet, so the text below must come from the stored summary.
  gates.emplace_back();
  show(std::make_shared<MyWeekPage>(&nav, weekDeps()), {1280, 820});
  EXPECT_TRUE(shows("Топ недели"));
  for (auto& g : gates) g.complete();
  gates.clear();
}

TEST_F(StatsPages, MyWeekFiltersByTheSearchFieldAndKeepsTheRanks) {
  show(std::make_shared<MyWeekPage>(&nav, weekDeps()), {1280, 820});
  // The page learns of the new query through the notification, so both steps are needed.
  nav.searchQuery = "  КИНО ";
  nav.notify_listeners();
  pump();
  EXPECT_TRUE(shows("Ночной город"));
  EXPECT_FALSE(shows("Night Drive"));
  EXPECT_TRUE(shows("2")) << "the row keeps its rank in the full list";
  nav.searchQuery = " Zzz ";
  nav.notify_listeners();
  pump();
  EXPECT_TRUE(shows("Ничего не найдено по запросу «Zzz»"));
}

// Two listens while a load is running: the load that finishes last is
// the older one, and it must not replace the newer week.
TEST_F(StatsPages, MyWeekAppliesOnlyItsNewestLoad) {
  WeekSummary older = week(), newer = week();
  older.plays = 1;
  newer.plays = 77;
  show(std::make_shared<MyWeekPage>(&nav, weekDeps()), {1280, 820});
  // Added after the page is up, so its first load has finished and the reloads are held.
  gates.emplace_back();
  summaries = {week(), older, newer};
  bump(listenStatsRevision());
  bump(listenStatsRevision());
  pump();
  // The switch and one gate for each bump: two bumps before a pump still start two loads.
  ASSERT_EQ(gates.size(), 3u);
  gates[2].complete();
  pump();
  EXPECT_TRUE(shows("77"));
  gates[1].complete();
  pump();
  EXPECT_TRUE(shows("77")) << "an older load replaced the newer week";
  EXPECT_EQ(lastWeekSummary()->plays, 77);
  gates.clear();
}

TEST_F(StatsPages, HistoryGroupsByDayInBothLanguages) {
  show(std::make_shared<HistoryPage>(&nav, historyDeps()), {1280, 820});
  EXPECT_TRUE(shows("Сегодня"));
  EXPECT_TRUE(shows("Вчера"));
  // 40 days before March 11, in the same year, so no year is shown.
  EXPECT_TRUE(shows("30 января"));
  EXPECT_TRUE(shows("Очистить историю"));
  EXPECT_TRUE(golden("history_ru_1280"));
  i18n::uiLanguage().set("en");
  show(std::make_shared<HistoryPage>(&nav, historyDeps()), {1280, 820});
  EXPECT_TRUE(shows("Today"));
  EXPECT_TRUE(shows("January 30"));
  EXPECT_TRUE(golden("history_en_1280"));
  i18n::uiLanguage().set("ru");
}

TEST_F(StatsPages, HistoryFiltersPlaysTheVisibleListAndSaysWhenNothingMatches) {
  show(std::make_shared<HistoryPage>(&nav, historyDeps()), {1280, 820});
  nav.searchQuery = "dawn";
  nav.notify_listeners();
  pump();
  EXPECT_FALSE(shows("Ночной город"));
  tapText("Signal");
  // Night Drive and Signal match by artist; the player gets this filtered list, so Signal is at 1
  // and not at 3, its place in the full history.
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(playedAt, 1);
  EXPECT_EQ(played[1].title, "Signal");
  nav.searchQuery = "  Nothing Here ";
  nav.notify_listeners();
  pump();
  EXPECT_TRUE(shows("Ничего не найдено по запросу «Nothing Here»"));
  EXPECT_TRUE(shows("Очистить историю")) << "the clear button stays while entries exist";
  EXPECT_TRUE(golden("history_no_match_ru_1280"));
}

TEST_F(StatsPages, ClearingAsksThenEmptiesThePage) {
  show(std::make_shared<HistoryPage>(&nav, historyDeps()), {1280, 820});
  // A refusal must leave the history alone and add no notice, as the single notice checked below
  // shows.
  confirmAnswer = false;
  tapText("Очистить историю");
  EXPECT_FALSE(cleared);
  EXPECT_TRUE(shows("Night Drive"));
  confirmAnswer = true;
  tapText("Очистить историю");
  pump();
  EXPECT_TRUE(cleared);
  EXPECT_TRUE(shows("Здесь появятся треки, которые ты слушал"));
  // The button goes with the last entry, while a filter without matches keeps it.
  EXPECT_FALSE(shows("Очистить историю"));
  EXPECT_EQ(notices, (std::vector<std::string>{"История очищена|4"}));
  // The stored list is replaced as well, so no cleared entry is left in it.
  ASSERT_TRUE(lastLoadedHistory());
  EXPECT_TRUE(lastLoadedHistory()->empty());
  EXPECT_TRUE(golden("history_empty_ru_1280"));
}

TEST_F(StatsPages, HistoryAppliesOnlyItsNewestLoad) {
  // Added before the page is shown, unlike in the week test, so the page's first load is held as
  // well.
  historyGates.emplace_back();  // loads wait from now on
  show(std::make_shared<HistoryPage>(&nav, historyDeps()), {1280, 820});
  bump(listenStatsRevision());
  pump();
  ASSERT_EQ(historyGates.size(), 3u);
  // The second load (the page's first) answers empty; the third, newer, the list.
  historyGates[2].complete();
  pump();
  EXPECT_TRUE(shows("Night Drive"));
  // The older load ends last with an empty list, which would wipe the page if it were applied.
  historyGates[1].complete();
  pump();
  EXPECT_TRUE(shows("Night Drive")) << "an older load replaced the newer list";
}

}  // namespace
}  // namespace zevo::ui::testing
