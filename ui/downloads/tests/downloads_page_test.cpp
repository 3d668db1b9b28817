// The downloads page and the download button as the user sees them: PNG
// goldens in both languages (loaded, empty, no match, re-downloading; the
// button at 30 and 50 px in its three states), and the page's answers to a
// stale load and to a delete-all that keeps the user's own files.
#include "ui/downloads/downloads_page.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include "tests/support/png_compare.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/element.h"
#include "toolkit/ui/widgets/ui_root.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/settings_store.h"
#include "ui/base/tests/source_tree_fonts.h"
#include "ui/common/theme_colors/app_theme.h"
#include "ui/downloads/download_button.h"
#include "ui/downloads/downloads_screen.h"
#include "ui/downloads/music_folder.h"
#include "ui/downloads/playlist_offline_button.h"
#include "ui/downloads/tests/store_fixture.h"
#include "ui/downloads/track_downloads.h"
#include "ui/shell/frame/app_theme_scope.h"
#include "ui/shell/frame/tests/shell_fixture.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
using testing::remote;

class DownloadsView : public testing::StoreFixture {
 protected:
  DownloadsView() { registerSourceTreeFonts(); }
  ~DownloadsView() override {
    root_.setView(kit::sizedBox(0.0, 0.0));
    pump();
  }

  void show(kit::ViewPtr view, kit::Size s) {
    // A fresh tree: the navigator keeps the home it was made with.
    root_.setView(kit::sizedBox(0.0, 0.0));
    pump();
    size_ = s;
    ThemeContext t;
    t.theme = selectAppTheme("violet", "obsidian_violet", std::nullopt);
    t.presetId = "obsidian_violet";
    const kit::Color bg = kit::Color::fromARGB(t.theme.colors.surface.argb);
    root_.setView(provideAppTheme(
        t, kit::navigator([view, bg](kit::BuildContext&) { return kit::colored(bg, view); })));
    pump();
  }
  void pump() {
    for (int i = 0; i < 3; ++i) {
      waitFor([] { return true; });
      now_ += 400'000;
      root_.beginFrame(kit::FrameTime(now_));
      kit::testing::pump(root_, size_);
    }
  }
  void tapKey(const kit::Key& key) {
    std::optional<kit::Rect> found;
    std::function<void(kit::Element&)> visit = [&](kit::Element& e) {
      if (found) return;
      if (e.view().key == key && e.renderNode()) {
        found = e.boundsIn();
        return;
      }
      e.visitChildren(visit);
    };
    if (root_.rootElement()) visit(*root_.rootElement());
    ASSERT_TRUE(found) << "nothing keyed so";
    kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.tap(found->center());
    pump();
  }
  void tapText(const std::string& text) {
    kit::RenderParagraph* hit = nullptr;
    std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* n) {
      if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == text)
        hit = p;
      for (auto& c : n->children()) walk(c.get());
    };
    walk(root_.renderRoot());
    ASSERT_TRUE(hit) << text;
    kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.tap(hit->rectIn(nullptr).center());
    pump();
  }
  bool shows(const std::string& text) {
    auto texts = kit::testing::textsOf(root_);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // `maskLabel`: the Music folder's path (a temporary folder) is painted
  // over.
  ::testing::AssertionResult golden(const std::string& name, bool maskLabel = true,
                                    double labelY = 38) {
    pump();
    kit::CairoSurface img(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size_.width), int(size_.height)));
    kit::CairoContext cr(cairo_create(img.get()));
    root_.render(cr.get(), size_);
    if (maskLabel) {
      cairo_set_source_rgb(cr.get(), 1, 0, 1);
      cairo_rectangle(cr.get(), 90, labelY, 560, 22);
      cairo_fill(cr.get());
      cairo_surface_flush(img.get());
    }
    return zevo::test::matches_golden(
        img.get(), fs::path(ZEVO_SOURCE_DIR) / "ui/downloads/tests/golden" / (name + ".png"),
        dir_.path(), {24, 600, {}});
  }
  // Three downloads of different containers and sizes, in both listings.
  void threeDownloads() {
    const std::vector<std::pair<core::Track, std::string>> files = {
        {remote("1", "Night Drive", "Dawn Patrol"), std::string("\0\0\0\x20"
                                                                "ftypM4A ",
                                                                12) +
                                                        std::string(2'400'000, 'a')},
        {remote("2", "Ночной город", "Кино"), "ID3" + std::string(5'300'000, 'b')},
        {remote("3", "Quiet Hours", "Low Tide"), "OggS" + std::string(900'000, 'c')},
    };
    for (auto [t, bytes] : files) {
      t.duration_sec = 187 + 30 * std::stoi(t.id);
      writeAudio(t.source, t.id, bytes);
      listing[t.key()] = t;
    }
    stats = {3, 8.6};
    cacheStats = {12, 140};
  }

  kit::UiRoot root_;
  kit::Size size_{1280, 820};
  std::int64_t now_ = 1'000'000;
};

TEST_F(DownloadsView, LoadedEmptyNoMatchAndRedownloadingInBothLanguages) {
  threeDownloads();
  struct Case {
    std::string lang;
    kit::Size size;
    std::string tag;
  };
  for (const Case& c : {Case{"ru", {1280, 820}, "ru_1280"}, Case{"en", {1000, 700}, "en_1000"}}) {
    SCOPED_TRACE(c.tag);
    i18n::uiLanguage().set(c.lang);
    show(downloadsPage(nullptr), c.size);
    if (c.lang == "ru") {
      EXPECT_TRUE(shows("Скачанное · 3 трека"));
      EXPECT_TRUE(shows("Ночной город"));
    }
    EXPECT_TRUE(golden("downloads_loaded_" + c.tag));
    // The re-download of all shows its progress and its cancel button.
    store->job().set(OfflineJob{kRedownloadAllJob, 3, 1, 0});
    pump();
    EXPECT_TRUE(golden("downloads_redownloading_" + c.tag));
    store->job().set(std::nullopt);
    // A query that matches nothing.
    MemorySettings settings;
    DesktopNavState nav(settings);
    nav.searchQuery = "zzz";
    show(downloadsPage(&nav), c.size);
    EXPECT_TRUE(shows(i18n::translate("Ничего не найдено")));
    EXPECT_TRUE(golden("downloads_no_match_" + c.tag, true, 66));
  }
  i18n::uiLanguage().set("ru");
  MemorySettings settings;
  DesktopNavState nav(settings);
  nav.searchQuery = "zzz";
  show(downloadsPage(&nav), {1000, 700});
  EXPECT_TRUE(golden("downloads_no_match_ru_1000", true, 66));
}

// The player's current track, still.
class CurrentPlayback : public shell_fixture::StillPlayback {
 public:
  std::optional<core::Track> current;
  std::optional<core::Track> currentTrack() const override { return current; }
};

// The current row (a play mark for its number, the accent title and tint),
// the row under the pointer (a play mark, a light tint, its buttons at full
// strength) and a row being downloaded again (a spinner, the delete button
// off, a second press ignored).
TEST_F(DownloadsView, RowStatesCurrentPointedAtAndBusy) {
  threeDownloads();
  CurrentPlayback player;
  player.current = remote("1");
  installShellPlayback(&player);
  held.insert("3");
  show(downloadsPage(nullptr), {1280, 820});
  ASSERT_TRUE(shows("Quiet Hours"));
  EXPECT_FALSE(shows("1")) << "the current row shows the play mark";
  EXPECT_TRUE(shows("2"));
  // Row 3's re-download: the last "refresh" on the page.
  std::vector<kit::RenderParagraph*> refresh;
  std::function<void(kit::RenderNode*)> walk = [&](kit::RenderNode* n) {
    if (auto* p = dynamic_cast<kit::RenderParagraph*>(n); p && p->textLayout().text() == "refresh")
      refresh.push_back(p);
    for (auto& c : n->children()) walk(c.get());
  };
  walk(root_.renderRoot());
  ASSERT_EQ(refresh.size(), 4u);  // "Перекачать всё" and one per row
  const kit::Offset again = refresh.back()->rectIn(nullptr).center();
  {
    kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.tap(again);
  }
  pump();
  ASSERT_TRUE(waitFor([&] { return gates.contains("3"); }));
  pump();
  {
    const auto texts = kit::testing::textsOf(root_);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "refresh"), 3);
    kit::testing::FakePointer m(root_, 1, kit::PointerDeviceKind::mouse);
    m.tap(again);  // on the spinner: nothing
  }
  pump();
  // The pointer over the second row.
  kit::RenderParagraph* second = nullptr;
  walk = [&](kit::RenderNode* n) {
    if (auto* p = dynamic_cast<kit::RenderParagraph*>(n);
        p && p->textLayout().text() == "Ночной город")
      second = p;
    for (auto& c : n->children()) walk(c.get());
  };
  walk(root_.renderRoot());
  ASSERT_TRUE(second);
  kit::testing::FakePointer mouse(root_, 2, kit::PointerDeviceKind::mouse);
  mouse.hover(second->rectIn(nullptr).center());
  pump();
  EXPECT_FALSE(shows("2")) << "the pointed row shows the play mark";
  EXPECT_TRUE(shows("3"));
  EXPECT_TRUE(golden("downloads_rows_ru_1280"));
  release("3");
  pump();
  ASSERT_TRUE(waitFor([&] {
    pump();
    const auto texts = kit::testing::textsOf(root_);
    return std::count(texts.begin(), texts.end(), "refresh") == 4;
  }));
  EXPECT_EQ(downloads["3"], 1);
  installShellPlayback(nullptr);
}

// The playlist's offline button: its own job (10 tracks, 3 done, 1 failed)
// shows the cancel ring at 0.4 with "(4/10)" in its tooltip; a job of
// another collection, the favourites' own among them, leaves it as it was.
TEST_F(DownloadsView, ThePlaylistButtonFollowsOnlyItsOwnJob) {
  EXPECT_DOUBLE_EQ(jobProgress(OfflineJob{"p1", 10, 3, 1}), 0.4);
  EXPECT_DOUBLE_EQ(jobProgress(OfflineJob{"p1", 0, 0, 0}), 0);
  show(kit::align(kit::Alignment::topLeft(),
                  playlistOfflineButton(
                      {.id = "p1", .name = "Road", .tracks = {remote("1"), remote("2")}})),
       {200, 200});
  EXPECT_TRUE(shows("download"));
  for (const char* other : {"p2", "__auto_fav__"}) {
    store->job().set(OfflineJob{other, 10, 3, 1});
    pump();
    EXPECT_TRUE(shows("download")) << other;
    EXPECT_FALSE(shows("close")) << other;
  }
  store->job().set(OfflineJob{"p1", 10, 3, 1});
  pump();
  EXPECT_TRUE(shows("close"));
  EXPECT_FALSE(shows("download"));
  kit::testing::FakePointer mouse(root_, 3, kit::PointerDeviceKind::mouse);
  mouse.hover({20, 20});
  pump();
  advance(std::chrono::milliseconds(1500));
  pump();
  EXPECT_TRUE(shows("Отменить загрузку (4/10)"));
  tapText("close");
  EXPECT_FALSE(store->job().value().has_value()) << "the ring cancels the job";
  pump();
  EXPECT_TRUE(shows("download"));
}

TEST_F(DownloadsView, EmptyWithAFileCountTakesTheCount) {
  stats = {3, 1.0};
  show(downloadsPage(nullptr), {1280, 820});
  EXPECT_TRUE(shows("Скачанное · 3 трека"));
  EXPECT_TRUE(shows("Пока нет скачанных треков"));
  EXPECT_TRUE(golden("downloads_empty_ru_1280"));
  i18n::uiLanguage().set("en");
  show(downloadsPage(nullptr), {1000, 700});
  EXPECT_TRUE(golden("downloads_empty_en_1000"));
  i18n::uiLanguage().set("ru");
}

TEST_F(DownloadsView, DeleteAllKeepsTheUsersFiles) {
  threeDownloads();
  fs::create_directories(musicDir());
  zevo::test::write_file(musicDir() / "my own song.mp3", "mine");
  for (auto& [k, t] : listing) ASSERT_TRUE(run(exportToMusicFolder(t)));
  ASSERT_TRUE(fs::exists(musicDir() / "Dawn Patrol - Night Drive.m4a"));
  show(downloadsPage(nullptr), {1280, 820});
  answer = false;
  tapKey(kit::Key("downloads_delete_all"));
  EXPECT_TRUE(offlineAudioFile("soundcloud", "1"));
  answer = true;
  tapKey(kit::Key("downloads_delete_all"));
  EXPECT_TRUE(waitFor([&] { return !fs::exists(musicDir() / "Dawn Patrol - Night Drive.m4a"); }));
  pump();
  EXPECT_FALSE(offlineAudioFile("soundcloud", "1"));
  EXPECT_FALSE(fs::exists(offlineFolder() / "_index.json"));
  EXPECT_TRUE(listing.empty());
  EXPECT_EQ(zevo::test::read_file(musicDir() / "my own song.mp3"), "mine");
  EXPECT_TRUE(shows("Пока нет скачанных треков"));
}

// The listing and both totals are asked for at once: while the listing
// still waits, the two totals have been read already.
TEST_F(DownloadsView, TheListingAndBothTotalsAreAskedForTogether) {
  threeDownloads();
  holdListing = true;
  show(downloadsPage(nullptr), {1000, 700});
  ASSERT_EQ(listingGates.size(), 1u) << "the listing was not asked for";
  EXPECT_GE(statsReads, 1) << "the downloads' total waited for the listing";
  EXPECT_GE(cacheStatsReads, 1) << "the cache's total waited for the listing";
  EXPECT_FALSE(shows("Night Drive"));
  releaseListing();
  pump();
  EXPECT_TRUE(shows("Night Drive"));
  EXPECT_TRUE(shows("Скачанное · 3 трека"));
}

TEST_F(DownloadsView, AStaleLoadIsDropped) {
  listing["soundcloud:1"] = remote("1");
  writeAudio("soundcloud", "1", "ID3");
  holdListing = true;
  show(downloadsPage(nullptr), {1000, 700});  // its load waits with one track
  holdListing = false;
  listing["soundcloud:2"] = remote("2");
  writeAudio("soundcloud", "2", "ID3");
  bump(downloadsRevision());
  pump();
  EXPECT_TRUE(shows("Song 2"));
  releaseListing();
  pump();
  EXPECT_TRUE(shows("Song 2")) << "the older answer replaced the newer one";
}

TEST_F(DownloadsView, TheButtonInItsThreeStatesAtBothSizes) {
  writeAudio("soundcloud", "1", "ID3");
  listing["soundcloud:1"] = remote("1");
  const core::Track done = remote("1"), fresh = remote("2");
  core::Track local = remote("/a.mp3");
  local.source = "local";
  EXPECT_EQ(downloadIconSize(30), 20);
  EXPECT_EQ(downloadIconSize(50), 24);
  for (double side : {30.0, 50.0}) {
    show(kit::align(kit::Alignment::topLeft(),
                    kit::row({downloadButton({.track = fresh, .size = side}),
                              downloadButton({.track = done, .size = side}),
                              downloadButton({.track = local, .size = side}),
                              downloadButton({.track = std::nullopt, .size = side})})),
         {side * 4, side});
    EXPECT_TRUE(golden("download_button_" + std::to_string(int(side)), false));
  }
  // Deleting the download elsewhere turns the button back without a press.
  run(deleteDownload(done));
  pump();
  EXPECT_TRUE(golden("download_button_50_after_delete", false));
}

// The downloads screen for where no shell navigation is at hand: its own
// title bar over the page, and its back arrow returns to the page below.
TEST_F(DownloadsView, TheScreenOfItsOwnShowsThePageAndGoesBack) {
  threeDownloads();
  kit::BuildContext* home = nullptr;
  show(kit::builder([&home](kit::BuildContext& ctx) -> kit::ViewPtr {
         home = &ctx;
         return kit::center(kit::text("Настройки", {}));
       }),
       {1000, 700});
  ASSERT_TRUE(home);
  kit::navigatorOf(*home)->push(
      std::make_shared<kit::PageRoute>([](kit::BuildContext&) { return downloadsScreen(); }));
  pump();
  ASSERT_TRUE(waitFor([&] {
    pump();
    return shows("Скачанное · 3 трека");
  }));
  EXPECT_TRUE(shows("Скачанное"));
  EXPECT_TRUE(shows("Night Drive"));
  EXPECT_TRUE(golden("downloads_screen_ru_1000", true, 86));
  tapText("arrow_back");
  pump();
  EXPECT_FALSE(shows("Night Drive"));
  EXPECT_TRUE(shows("Настройки"));
}

}  // namespace
}  // namespace zevo::ui
