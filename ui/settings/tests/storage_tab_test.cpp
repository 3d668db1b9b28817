// The storage tab on a headless root over scripted calls: the figures and
// the cache limit, each confirmation with its answer, the messages of a
// success and of a failure, the search history cleared query by query, and
// the cache switch.
#include "ui/settings/storage_tab.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "toolkit/ui/scrolling/scrollable.h"
#include "ui/base/app_ports.h"
#include "ui/base/i18n/translate.h"
#include "ui/player_screens/tests/screen_harness.h"
#include "ui/service/api_exception.h"
#include "ui/settings/settings_page.h"
#include "ui/settings/tests/paragraphs.h"
#include "ui/settings/tests/pushed_pages.h"
#include "ui/settings/tests/settings_golden.h"

namespace zevo::ui {
namespace {

using test::boundsOfKey;

// Runs what is ready without blocking; calls that wait on nothing are finished when it returns.
void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

class StorageTabTest : public ::testing::Test {
 protected:
  // The language outlives the fixture, and the other tests compare Russian texts, so a test that
  // switched to English is undone here.
  ~StorageTabTest() override { i18n::uiLanguage().set("ru"); }

  // The fakes read the fixture's members when they are called, so a test may change listens,
  // queries or failWith after show(). listenChanged is copied here instead and has to be set
  // before show().
  StorageCalls calls() {
    StorageCalls c;
    c.audioCacheStats = [this]() -> kit::Task<core::FileTotals> {
      ++counts;
      co_return cache;
    };
    c.downloadsStats = [this]() -> kit::Task<core::FileTotals> { co_return downloads; };
    c.clearAudioCache = [this]() -> kit::Task<void> {
      // Throws ahead of the log entry and the reset, so a failed clear leaves the log empty and
      // the cache at 3 tracks. The exception comes out where the task is awaited.
      if (failWith) std::rethrow_exception(failWith);
      log.push_back("clear cache");
      cache = {};
      co_return;
    };
    c.setCacheEnabled = [this](bool on) -> kit::Task<void> {
      log.push_back(on ? "cache on" : "cache off");
      co_return;
    };
    c.setCacheLimitMb = [this](std::uint64_t mb) -> kit::Task<void> {
      log.push_back("limit " + std::to_string(mb));
      co_return;
    };
    // Returns a copy of the list, so forgetSearchQuery can erase from queries without disturbing a
    // caller that walks its own result.
    c.searchHistory = [this]() -> kit::Task<std::vector<std::string>> { co_return queries; };
    c.forgetSearchQuery = [this](std::string q) -> kit::Task<void> {
      log.push_back("forget " + q);
      std::erase(queries, q);
      co_return;
    };
    c.listenHistoryCount = [this]() -> kit::Task<int> { co_return listens; };
    c.clearListenHistory = [this]() -> kit::Task<void> {
      log.push_back("clear listens");
      // With the flag set, the clear succeeds but a later count still answers the old number.
      if (!staleListenCount) listens = 0;
      co_return;
    };
    c.deleteAllDownloads = [this]() -> kit::Task<void> {
      log.push_back("delete downloads");
      downloads = {};
      co_return;
    };
    c.versionText = [] { return buildVersionText("0.1.0", "7"); };
    c.listenHistoryChanged = listenChanged;
    return c;
  }
  void show(kit::Size size = {1000, 820}) {
    // The section is set before the page is built, so the page opens on the storage tab without a
    // tap.
    nav.settingsSection = int(SettingsTab::storage);
    SettingsWriters w;
    w.prefs = &prefs;
    w.store = &store;
    h.show(settingsPage(&nav, w, calls()), size);
    settle();
  }
  // Alternates finished calls and frames: a call's result may need a new frame, and a frame may
  // start another call. One round would miss such a follow-up.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      drain();
      h.pump();
    }
  }
  void tap(const std::string& key) {
    h.tapKey(kit::Key(key));
    settle();
  }
  // The last paragraph of `text` (a dialog's button lies above the page).
  void tapText(const std::string& text) {
    kit::RenderNode* n = test::paragraphShowing(h.root.renderRoot(), text);
    ASSERT_NE(n, nullptr) << text;
    kit::testing::FakePointer m(h.root, 1, kit::PointerDeviceKind::mouse);
    m.tap(n->rectIn(nullptr).center());
    settle();
  }
  // Answers an open confirmation by its button text. The row behind the dialog can carry the same
  // word, so the last match is tapped; the ASSERT guards back() against an empty list.
  void answer(const std::string& label) {
    // The dialog's buttons are the last texts of that label.
    const std::vector<kit::RenderNode*> all = test::paragraphsShowing(h.root.renderRoot(), label);
    ASSERT_FALSE(all.empty()) << label;
    kit::testing::FakePointer m(h.root, 1, kit::PointerDeviceKind::mouse);
    m.tap(all.back()->rectIn(nullptr).center());
    settle();
    h.pump();
  }

  ::testing::AssertionResult golden(const std::string& name) {
    return test::settingsGolden(h, name);
  }

  test::ScreenHarness h;
  // Declared ahead of nav, which is built on it; members are initialised in the order of
  // declaration.
  MemorySettings navStore;
  DesktopNavState nav{navStore};
  UiPreferences prefs;
  MemorySettings store;
  // Track count and size in MB: 1536 / 1024 shows as 1.50 GB.
  core::FileTotals cache{3, 1536}, downloads{1, 3.2};
  std::vector<std::string> queries{"a", "b", "c"};
  int listens = 21;
  bool staleListenCount = false;  // the count still answers the old figure
  // Calls in the order they were made, so tests can compare both which ran and their sequence.
  std::vector<std::string> log;
  // Null lets clearAudioCache succeed; otherwise this is what it throws.
  std::exception_ptr failWith;
  // How often the audio cache was counted, which tells a fresh count from a kept figure.
  int counts = 0;
  const kit::Listenable* listenChanged = nullptr;
};

TEST(StorageFigures, CountSizeAndVersion) {
  struct Case {
    int count;
    double mb;
    const char* ru;
  };
  // The unit is chosen before rounding: 1024.0 turns into 1.00 GB, while 1023.96 stays in MB even
  // though it prints as 1024.0. The counts cover the Russian plural forms: 1 трек, 3 трека, and 12
  // or 0 треков.
  const Case cases[] = {{1, 3.2, "1 трек · 3.2 MB"},
                        {12, 1536, "12 треков · 1.50 GB"},
                        {3, 1024.0, "3 трека · 1.00 GB"},
                        {0, 1023.96, "0 треков · 1024.0 MB"},
                        {0, 0, "0 треков · 0.0 MB"}};
  for (const auto& c : cases) EXPECT_EQ(formatStorageFigure(c.count, c.mb), c.ru);
  i18n::uiLanguage().set("en");
  EXPECT_EQ(formatStorageFigure(1, 3.2), "1 track · 3.2 MB");
  EXPECT_EQ(formatStorageFigure(2, 3.2), "2 tracks · 3.2 MB");
  // No fixture restores the language for a plain TEST, so it is put back here.
  i18n::uiLanguage().set("ru");
  EXPECT_EQ(buildVersionText("0.1.0", "86"), "Zevo Music 0.1.0 (86)");
}

TEST(StorageFigures, ErrorsReadAsTheServiceOrTheNativeSays) {
  // Taking the error by its own type keeps that type in the exception_ptr, so an ApiException can
  // still be told from a plain runtime_error.
  auto text = [](auto e) { return settingsErrorText(std::make_exception_ptr(e)); };
  EXPECT_EQ(text(std::runtime_error("disk full")), "Ошибка: disk full");
  const std::string api = text(ApiException("network"));
  EXPECT_EQ(api.find("ApiException"), std::string::npos) << api;
  EXPECT_EQ(api, "Ошибка: " + apiErrorMessage(ApiException("network")));
}

TEST_F(StorageTabTest, FiguresLimitAndCacheSwitchActAndAreStored) {
  // Seeded with another limit, so the 1024 found after the tap on 1 GB is a real change.
  store.values = {{"cache_limit_mb", "512"}};
  show();
  EXPECT_TRUE(h.shows("3 трека · 1.50 GB"));
  EXPECT_TRUE(h.shows("1 трек · 3.2 MB · Music/Zevo Music"));
  EXPECT_TRUE(h.shows("21 трек"));
  EXPECT_TRUE(h.shows("3 запроса"));
  EXPECT_TRUE(h.shows("Zevo Music 0.1.0 (7)"));
  EXPECT_TRUE(golden("settings_storage_ru"));
  tapText("1 GB");
  EXPECT_EQ(store.values["cache_limit_mb"], "1024");
  EXPECT_EQ(log, (std::vector<std::string>{"limit 1024"}));
  // One tap has to show in three places: the stored key, the notifier in prefs and the call to the
  // player.
  tap("storage_cache_switch");
  EXPECT_EQ(store.values["cache_enabled"], "0");
  EXPECT_FALSE(prefs.audioCacheEnabled.value());
  tap("storage_cache_switch");
  EXPECT_EQ(store.values["cache_enabled"], "1");
  EXPECT_EQ(log, (std::vector<std::string>{"limit 1024", "cache off", "cache on"}));
  // Switched while the page is up, without another show(), so the texts have to follow the
  // language by themselves.
  i18n::uiLanguage().set("en");
  settle();
  EXPECT_TRUE(golden("settings_storage_en"));
}

// At the sizes the shell gives the page in a 1280 × 820 and a 1000 × 700 window.
TEST_F(StorageTabTest, BothLanguagesAtBothSizes) {
  for (const std::string lang : {"ru", "en"}) {
    i18n::uiLanguage().set(lang);
    for (const kit::Size s : {kit::Size{1280, 820}, kit::Size{1000, 700}}) {
      show(s);
      // The name carries language and width, such as settings_page_storage_ru_1280, which gives
      // four separate images.
      EXPECT_TRUE(golden("settings_page_storage_" + lang + "_" + std::to_string(int(s.width))));
    }
  }
}

TEST_F(StorageTabTest, ClearingAsksFirstThenCountsAgainAndTells) {
  show();
  // Taken after show(), because showing the tab counts the cache too.
  const int before = counts;
  tap("storage_clear_cache");
  EXPECT_TRUE(h.shows("Очистить кэш аудио?"));
  answer("Нет");
  EXPECT_TRUE(log.empty()) << "no leaves everything";
  tap("storage_clear_cache");
  answer("Очистить");
  EXPECT_EQ(log, (std::vector<std::string>{"clear cache"}));
  // Asks for more counts than before, not an exact number, so an extra refresh does not break the
  // test.
  EXPECT_GT(counts, before) << "counted again";
  EXPECT_TRUE(h.shows("Кэш очищен"));
  EXPECT_TRUE(h.shows("0 треков · 0.0 MB"));

  tap("storage_downloads_delete");
  EXPECT_TRUE(h.shows("Удалить все скачанные треки?"));
  answer("Удалить");
  EXPECT_EQ(log.back(), "delete downloads");
  EXPECT_TRUE(h.shows("Скачанные треки удалены"));

  // Emptied so that the next comparison sees the forgotten queries alone, in the order of the
  // list.
  log.clear();
  tap("storage_clear_search");
  answer("Очистить");
  EXPECT_EQ(log, (std::vector<std::string>{"forget a", "forget b", "forget c"}));
  EXPECT_TRUE(h.shows("История поиска очищена"));
  EXPECT_TRUE(h.shows("0 запросов"));

  // The listening history's row reads 0 at once, whatever a count would say.
  log.clear();
  // From here a count would answer 21 even after clearing, so a 0 on the row can only come from
  // the row itself.
  staleListenCount = true;
  EXPECT_TRUE(h.shows("21 трек"));
  tap("storage_clear_listens");
  EXPECT_TRUE(h.shows("Очистить историю прослушиваний?"));
  EXPECT_TRUE(h.shows("Локальный список недавно прослушанных треков будет очищен."));
  answer("Очистить");
  EXPECT_EQ(log, (std::vector<std::string>{"clear listens"}));
  EXPECT_TRUE(h.shows("История прослушиваний очищена"));
  EXPECT_TRUE(h.shows("0 треков"));
}

// A listen counted elsewhere while the tab is open shows on its row.
TEST_F(StorageTabTest, TheListeningHistoryRowFollowsItsRevision) {
  kit::ValueNotifier<int> revision{0};
  // Set ahead of show(), which copies the pointer into the calls.
  listenChanged = &revision;
  show();
  EXPECT_TRUE(h.shows("21 трек"));
  // Changing the number tells nobody; the row counts again when the revision below moves from 0 to
  // 1.
  listens = 22;
  revision.set(1);
  settle();
  EXPECT_TRUE(h.shows("22 трека"));
}

TEST_F(StorageTabTest, AFailureShowsItsMessageAndNoSuccess) {
  failWith = std::make_exception_ptr(std::runtime_error("disk full"));
  show();
  tap("storage_clear_cache");
  answer("Очистить");
  EXPECT_TRUE(h.shows("Ошибка: disk full"));
  EXPECT_FALSE(h.shows("Кэш очищен"));
  // The throw came before the reset, so the old figure still holds.
  EXPECT_TRUE(h.shows("3 трека · 1.50 GB"));
}

TEST_F(StorageTabTest, TheYearReviewRowShowsWhileOfferedAndOpensTheReview) {
  struct Case {
    bool shown, open;
    const char* subtitle;
  };
  const Case cases[] = {{false, false, nullptr},
                        {true, false, "Предпросмотр итогов года (откроется всем 31 декабря)"},
                        {true, true, "Твои любимые треки, артисты и карточка 2026 года"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.open);
    int opened = 0;
    StorageCalls sc = calls();
    // These replace hooks that calls() leaves unset. They capture this turn's case and counter by
    // reference.
    sc.yearReviewShown = [&] { return c.shown; };
    sc.yearReviewOpen = [&] { return c.open; };
    sc.openYearReview = [&](kit::BuildContext&) { ++opened; };
    SettingsWriters w;
    w.prefs = &prefs;
    w.store = &store;
    // An empty view drops the previous case's tab, so the next one is built anew with its own
    // calls.
    h.root.setView(kit::sizedBox(0.0, 0.0));
    h.pump();
    h.show(kit::scrollView(storageTab(&nav, w, sc)), {1000, 1200});
    settle();
    EXPECT_EQ(h.shows("Итоги года 2026"), c.shown);
    // A row that is not offered has no subtitle to check and nothing to tap.
    if (!c.subtitle) continue;
    EXPECT_TRUE(h.shows(c.subtitle));
    tap("storage_year_review");
    EXPECT_EQ(opened, 1);
  }
}

TEST_F(StorageTabTest, TheDownloadsOpenInTheLibraryOrAsAPageOfTheirOwn) {
  PushedPages pushed;
  show();
  tap("storage_downloads_open");
  // With navigation given, the tap selects the downloads collection in nav and pushes no page.
  EXPECT_EQ(nav.collectionId, std::optional<std::string>("__downloads__"));
  EXPECT_TRUE(pushed.pages.empty()) << "the shell's library shows them";

  // No shell navigation at hand: the downloads page is pushed.
  h.root.setView(kit::sizedBox(0.0, 0.0));
  h.pump();
  SettingsWriters w;
  w.prefs = &prefs;
  w.store = &store;
  h.show(kit::scrollView(storageTab(nullptr, w, calls())), {1000, 900});
  settle();
  tap("storage_downloads_open");
  ASSERT_EQ(pushed.pages.size(), 1u);
  EXPECT_NE(pushed.pages[0], nullptr);
}

}  // namespace
}  // namespace zevo::ui
