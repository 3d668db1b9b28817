// The library page on the real core through the real bridge (the test runs
// beside libzevo_core.so): the root view's tiles from the library, the list
// view and an empty query result, the favourites' collection view, drawn in
// Russian and English and compared with goldens; the reload debounce and a
// reload asked for during a reload; a like the library refuses; the
// collection menu's download entry on the real offline store.
#include "ui/library/library_page.h"

#include "ui/base/app_ports.h"
#include "ui/library/library_install.h"
#include "ui/library/tests/library_page_fixture.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

using namespace library_testing;

// From 31 December the banner stands below the header; a tap opens the
// year in review over the page (the three favourites give it content).
TEST_F(LibraryPageOnCore, TheYearBannerShowsDuringTheReviewAndOpensIt) {
  show(false, std::nullopt, {1280, 820});
  ASSERT_TRUE(showsText("Дорога домой"));
  EXPECT_FALSE(hasText("Твои итоги года готовы!"));
  statsWallClock() = [] { return localDateMs(2026, 12, 31) + 3600 * 1000; };
  show(false, std::nullopt, {1280, 820});
  ASSERT_TRUE(showsText("Твои итоги года готовы!"));
  tapText("Твои итоги года готовы!");
  EXPECT_TRUE(showsText("ИТОГИ ГОДА 2026"));
  EXPECT_TRUE(hasText("Zevo Music · 2026"));
  EXPECT_FALSE(hasText("Предпросмотр"));
}

TEST_F(LibraryPageOnCore, TheRootViewShowsTheLibrarysCollectionsAsTilesAndAsAList) {
  struct Shot {
    const char* name;
    const char* lang;
    kit::Size size;
    bool list;
    const char* query;
    const char* waitFor;
  };
  const Shot shots[] = {
      {"library_grid_ru_1280", "ru", {1280, 820}, false, "", "Дорога домой"},
      {"library_grid_en_1000", "en", {1000, 700}, false, "", "Favourite tracks"},
      {"library_list_ru_1000", "ru", {1000, 700}, true, "", "Плейлист · 2 трека"},
      {"library_query_ru_1280", "ru", {1280, 820}, false, "kettle", "Треки · 2"},
      {"library_nothing_en_1000", "en", {1000, 700}, false, "zzz", "Nothing found"},
      {"library_list_en_1280", "en", {1280, 820}, true, "", "Playlist · 2 tracks"},
      {"library_query_en_1000", "en", {1000, 700}, false, "kettle", "Tracks · 2"},
      {"library_nothing_ru_1280", "ru", {1280, 820}, false, "zzz", "Ничего не найдено"},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    i18n::uiLanguage().set(s.lang);
    TilesLayout::shared().view = s.list ? "list" : "grid";
    nav_.setSearchQuery(s.query);
    show(false, std::nullopt, s.size);
    ASSERT_TRUE(showsText(s.waitFor));
    settleFrames();
    EXPECT_TRUE(golden(s.name));
  }
}

// A library without playlists or favourites: the favourites tile alone,
// with its count of 0, once loaded.
TEST_F(LibraryPageOnCore, AFreshLibraryShowsTheFavouritesTileAlone) {
  playlistBackend().myPlaylists = []() -> kit::Task<std::vector<core::Playlist>> { co_return {}; };
  libraryBackend().favoriteTracks = []() -> kit::Task<std::vector<core::Track>> { co_return {}; };
  struct Shot {
    const char* name;
    const char* lang;
    kit::Size size;
    const char* count;
  };
  for (const Shot& s : {Shot{"library_fresh_ru_1280", "ru", {1280, 820}, "0 треков"},
                        Shot{"library_fresh_en_1000", "en", {1000, 700}, "0 tracks"}}) {
    SCOPED_TRACE(s.name);
    i18n::uiLanguage().set(s.lang);
    TilesLayout::shared().view = "grid";
    nav_.setSearchQuery("");
    show(false, std::nullopt, s.size);
    ASSERT_TRUE(showsText(s.count));
    settleFrames();
    EXPECT_FALSE(hasText("Дорога домой"));
    EXPECT_FALSE(hasText("Focus"));
    EXPECT_TRUE(golden(s.name));
  }
}

TEST_F(LibraryPageOnCore, TheFavouritesCollectionViewListsTheLibrarysFavourites) {
  show(true, std::nullopt, {1280, 820});
  ASSERT_TRUE(showsText("3 трека · 8 мин"));
  EXPECT_TRUE(hasText("Неизвестный"));  // an artist of spaces
  settleFrames();
  EXPECT_TRUE(golden("collection_favourites_ru_1280"));
  // Narrow: the cover above the text.
  i18n::uiLanguage().set("en");
  show(true, std::nullopt, {560, 700});
  ASSERT_TRUE(showsText("3 tracks · 8 min"));
  settleFrames();
  EXPECT_TRUE(golden("collection_favourites_en_560"));
}

// The header stacks the 148 px cover above the text below 600 px of width
// and sets the 210 px cover beside it from 600 on.
TEST_F(LibraryPageOnCore, ThePlaylistCollectionHeaderStacksBelow600AndSitsBesideFrom600) {
  const std::string id = playlistIdOf("Дорога домой");
  ASSERT_FALSE(id.empty());
  struct Shot {
    const char* name;
    const char* lang;
    double width;
    double cover;
  };
  for (const Shot& s : {Shot{"collection_playlist_ru_599", "ru", 599, 148},
                        Shot{"collection_playlist_en_600", "en", 600, 210}}) {
    SCOPED_TRACE(s.name);
    i18n::uiLanguage().set(s.lang);
    show(false, id, {s.width, 700});
    ASSERT_TRUE(
        showsText(s.lang == std::string("ru") ? "2 трека · 1 ч 3 мин" : "2 tracks · 1 h 3 min"));
    settleFrames();
    std::vector<kit::Offset> covers;
    boxesOfSize(root_.renderRoot(), {s.cover, s.cover}, {0, 0}, &covers);
    ASSERT_FALSE(covers.empty());
    kit::Offset title{0, 0};
    ASSERT_TRUE(centreOf(root_.renderRoot(), "Дорога домой", {0, 0}, &title));
    if (s.width < 600) {
      EXPECT_GT(title.y, covers[0].y + s.cover / 2);  // below the cover
    } else {
      EXPECT_GT(title.x, covers[0].x + s.cover / 2);  // right of it
      EXPECT_LT(title.y, covers[0].y + s.cover / 2);
    }
    EXPECT_TRUE(golden(s.name));
  }
}

TEST_F(LibraryPageOnCore, AMissingPlaylistShowsTheNotFoundBodyOnceLoaded) {
  show(false, std::string("no-such-playlist"), {1000, 700});
  ASSERT_TRUE(showsText("Плейлист не найден или удалён"));
}

TEST_F(LibraryPageOnCore, RevisionBurstsCostOneReloadAndOneAskedDuringAReloadRunsAfterIt) {
  int calls = 0;
  std::optional<kit::Completer<void>> gate;
  playlistBackend().myPlaylists = [&]() -> kit::Task<std::vector<core::Playlist>> {
    ++calls;
    if (gate) {
      kit::Future<void> f = gate->future();
      co_await std::move(f);
    }
    co_return co_await native::myPlaylists();
  };
  show(false, std::nullopt, {1000, 700});
  ASSERT_TRUE(showsText("Дорога домой"));
  ASSERT_EQ(calls, 1);
  // Two bumps within 80 ms: one reload.
  bump(libraryRevision());
  clock_.advance(40ms);
  bump(favouritesRevision());
  clock_.advance(79ms);
  EXPECT_EQ(calls, 1);
  clock_.advance(2ms);
  ASSERT_TRUE(pumpUntil([&] { return calls == 2; }));
  // A reload that waits, and a change during it: one more run afterwards,
  // which sees the new playlist.
  // Let that reload end.
  const auto until = std::chrono::steady_clock::now() + 300ms;
  pumpUntil([&] { return std::chrono::steady_clock::now() > until; });
  gate.emplace();
  bump(libraryRevision());
  clock_.advance(81ms);
  ASSERT_TRUE(pumpUntil([&] { return calls == 3; }));
  await(native::createPlaylist("Late Night"));
  bump(libraryRevision());
  clock_.advance(81ms);
  kit::drain_main_context();
  EXPECT_EQ(calls, 3);  // still waiting: the new request is queued
  kit::Completer<void> open = *gate;
  gate.reset();
  open.complete();
  ASSERT_TRUE(showsText("Late Night"));
  EXPECT_EQ(calls, 4);
  await(native::deletePlaylist([&] {
    for (const auto& p : await(native::myPlaylists()))
      if (p.name == "Late Night") return p.id;
    return std::string();
  }()));
}

// A like changes the favourites alone: the page shows it without reading
// the playlists again (a long playlist costs the core a decode of every
// track and the page a copy). A change of the playlists (a pass that brought
// one in) is read once for the page and the sidebar together, which then
// hold the one list.
TEST_F(LibraryPageOnCore, ALikeReadsNoPlaylistAndAChangeIsReadOnceForEveryPage) {
  int reads = 0;
  playlistBackend().myPlaylists = [&]() -> kit::Task<std::vector<core::Playlist>> {
    ++reads;
    co_return co_await native::myPlaylists();
  };
  show(false, std::nullopt, {1000, 700});
  ASSERT_TRUE(showsText("Дорога домой"));
  const int opened = reads;

  const core::Track liked = track("31", "Первый снег", "Зима", 200);
  ASSERT_TRUE(await(toggleFavourite(liked)));
  bump(favouritesRevision());
  clock_.advance(81ms);
  ASSERT_TRUE(pumpUntil([&] { return libraryCache().favouriteKeys()->contains(liked.key()); }));
  EXPECT_EQ(reads, opened);

  const core::Playlist made = await(native::createPlaylist("Late Night"));
  // As a pass that applied documents tells the pages.
  bump(syncRevision());
  bump(libraryRevision());
  std::optional<OrderedPlaylists> sidebar;
  kit::spawn(reloadSidebarPlaylists([&](OrderedPlaylists l) { sidebar = std::move(l); },
                                    PlaylistsRead::ifChanged));
  clock_.advance(81ms);
  ASSERT_TRUE(showsText("Late Night"));
  ASSERT_TRUE(pumpUntil([&] { return sidebar.has_value(); }));
  EXPECT_EQ(reads, opened + 1);
  EXPECT_TRUE(sidebar->shared().sameAs(libraryCache().snapshot()->playlists));

  EXPECT_FALSE(await(toggleFavourite(liked)));
  await(native::deletePlaylist(made.id));
}

TEST_F(LibraryPageOnCore, AFailingPlaylistLoadStillShowsTheFavourites) {
  playlistBackend().myPlaylists = []() -> kit::Task<std::vector<core::Playlist>> {
    throw std::runtime_error("library busy");
    co_return {};
  };
  show(false, std::nullopt, {1000, 700});
  ASSERT_TRUE(showsText("3 трека"));
  EXPECT_FALSE(hasText("Дорога домой"));
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

TEST_F(LibraryPageOnCore, ThePlaylistPagePlaysTheWholePlaylistAndFollowsTheLibrary) {
  RecordingPlayback player;
  installShellPlayback(&player);
  const std::string id = playlistIdOf("Дорога домой");
  ASSERT_FALSE(id.empty());
  showView(playlistPage(id), {1000, 700});
  ASSERT_TRUE(showsText("Дорога домой"));
  EXPECT_TRUE(hasText("2 трека"));
  settleFrames();
  EXPECT_TRUE(golden("playlist_page_ru_1000"));
  tapText("Слушать");
  ASSERT_EQ(player.queues.size(), 1u);
  EXPECT_EQ(player.queues[0].first.size(), 2u);
  EXPECT_EQ(player.queues[0].second, 0);
  tapText("Перемешать");
  EXPECT_EQ(player.shuffled, 1);
  // Both hand the page's one list to the queue, not a copy each.
  ASSERT_EQ(player.shared.size(), 2u);
  EXPECT_EQ(player.shared[0], player.shared[1]);
  // A track added elsewhere shows after the 90 ms debounce.
  await(native::addTrackToPlaylist(id, track("5", "Evening", "Kettle", 90)));
  bump(libraryRevision());
  clock_.advance(89ms);
  frame();
  EXPECT_FALSE(hasText("Evening"));
  clock_.advance(2ms);
  ASSERT_TRUE(showsText("Evening"));
  await(native::removeFromPlaylist(id, "soundcloud", "5"));
  installShellPlayback(nullptr);
  EXPECT_DOUBLE_EQ(playlistCoverSize(1000, 499), 112);
  EXPECT_DOUBLE_EQ(playlistCoverSize(1000, 640), 200);
  EXPECT_DOUBLE_EQ(playlistCoverSize(339, 700), 152);
  EXPECT_DOUBLE_EQ(playlistCoverSize(1000, 600), 152);
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

// The hero's cover at each of its three sizes, the search row with a
// query, and a selection with its bar, in both languages.
// The list the pages keep between openings is the signed-out user's: a page
// opened after the sign-out shows none of it while its own read fails.
TEST_F(LibraryPageOnCore, ThePlaylistPagesKeepNoPlaylistsOfASignedOutUser) {
  const std::string id = playlistIdOf("Дорога домой");
  ASSERT_FALSE(id.empty());
  showView(playlistPage(id), {1000, 700});
  ASSERT_TRUE(showsText("Дорога домой"));
  ShellSlots slots;
  installLibraryPages(slots);
  await(resetUserState());
  playlistBackend().myPlaylists = []() -> kit::Task<std::vector<core::Playlist>> {
    throw std::runtime_error("signed out");
    co_return {};
  };
  showView(playlistPage(id), {1000, 700});
  settleFrames();
  EXPECT_FALSE(hasText("Дорога домой"));
}

TEST_F(LibraryPageOnCore, ThePlaylistPageAtEachCoverSizeWithItsSearchAndSelection) {
  installMenusModule();
  const std::string id = playlistIdOf("Дорога домой");
  ASSERT_FALSE(id.empty());
  struct Shot {
    const char* name;
    const char* lang;
    kit::Size size;
    double cover;
    const char* query;  // null: no search row
    bool select;
  };
  const Shot shots[] = {
      {"playlist_page_ru_1280", "ru", {1280, 820}, 200, nullptr, false},
      {"playlist_page_en_1000", "en", {1000, 700}, 200, nullptr, false},
      {"playlist_page_ru_1000x600", "ru", {1000, 600}, 152, nullptr, false},
      {"playlist_page_en_1000x480", "en", {1000, 480}, 112, nullptr, false},
      {"playlist_page_search_ru_1280", "ru", {1280, 820}, 0, "night", false},
      {"playlist_page_selection_en_1000", "en", {1000, 700}, 200, nullptr, true},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    i18n::uiLanguage().set(s.lang);
    showView(playlistPage(id), s.size);
    ASSERT_TRUE(showsText("Morning"));
    if (s.query) {
      tapText("search");
      settleFrames();
      root_.focusManager().textInput()->commitText(s.query);
      ASSERT_TRUE(pumpUntil([&] {
        clock_.advance(16ms);
        frame();
        return !hasText("Morning");
      }));
      EXPECT_TRUE(hasText("Night Drive"));
    }
    if (s.select) {
      longPressText("Morning");
      ASSERT_TRUE(showsText("Selected: 1"));
    }
    settleFrames();
    if (s.cover > 0) {
      std::vector<kit::Offset> covers;
      boxesOfSize(root_.renderRoot(), {s.cover, s.cover}, {0, 0}, &covers);
      EXPECT_FALSE(covers.empty()) << s.cover;
    }
    EXPECT_TRUE(golden(s.name));
  }
}

// The page searches in the pill field: 46 px high, 40 in a window lower
// than 460 px, focused when it opens; it keeps the rows that match, and its
// close button at the end ends the search and brings every row back.
TEST_F(LibraryPageOnCore, ThePlaylistPageSearchesInThePillField) {
  installMenusModule();
  const std::string id = playlistIdOf("Дорога домой");
  ASSERT_FALSE(id.empty());
  struct Case {
    kit::Size window, pill;
    const char* golden;
  };
  const Case cases[] = {{{1000, 700}, {640, 46}, "playlist_page_pill_ru_1000x700"},
                        {{1000, 459}, {648, 40}, "playlist_page_pill_ru_1000x459"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    showView(playlistPage(id), c.window);
    ASSERT_TRUE(showsText("Morning"));
    tapText("search");
    settleFrames();
    ASSERT_NE(root_.focusManager().textInput(), nullptr) << "the field takes the focus";
    std::vector<kit::Offset> pills;
    boxesOfSize(root_.renderRoot(), c.pill, {0, 0}, &pills);
    ASSERT_FALSE(pills.empty()) << "no pill of " << c.pill.width << " x " << c.pill.height;
    root_.focusManager().textInput()->commitText("night");
    ASSERT_TRUE(pumpUntil([&] {
      clock_.advance(16ms);
      frame();
      return !hasText("Morning");
    }));
    EXPECT_TRUE(hasText("Night Drive"));
    // The pointer leaves the toggle: no tooltip over the field.
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.hover({4, c.window.height - 4});
    clock_.advance(600ms);
    settleFrames();
    EXPECT_TRUE(golden(c.golden));
    // The close button, 36 px at the pill's end.
    tapAt({pills.front().x + c.pill.width / 2 - 18, pills.front().y});
    ASSERT_TRUE(showsText("Morning")) << "the close button left the filter";
    std::vector<kit::Offset> after;
    boxesOfSize(root_.renderRoot(), c.pill, {0, 0}, &after);
    EXPECT_TRUE(after.empty()) << "the field stayed open";
  }
}

// The size rules at their edges: denser header buttons below 360 px of
// width (34 px instead of 40), smaller hero buttons below 380 px, a lower
// search field below 460 px of height; drawn on either side of each edge.
TEST_F(LibraryPageOnCore, ThePlaylistPageTightensItsHeaderAndSearchInSmallWindows) {
  struct Rule {
    double w, h;
    PlaylistPageLayout layout;
  };
  const Rule rules[] = {
      {1000, 700, {200, false, false, false}}, {380, 700, {200, false, false, false}},
      {379, 700, {200, true, false, false}},   {360, 700, {200, true, false, false}},
      {359, 700, {200, true, true, false}},    {339, 700, {152, true, true, false}},
      {1000, 460, {112, false, false, false}}, {1000, 459, {112, false, false, true}},
  };
  for (const Rule& r : rules)
    EXPECT_EQ(playlistPageLayout(r.w, r.h), r.layout) << r.w << " x " << r.h;

  installMenusModule();
  const std::string id = playlistIdOf("Дорога домой");
  ASSERT_FALSE(id.empty());
  struct Shot {
    const char* name;
    const char* lang;
    kit::Size size;
    bool search;
    double button;  // the header's button side
  };
  const Shot shots[] = {
      {"playlist_page_narrow_ru_359", "ru", {359, 700}, false, 34},
      {"playlist_page_narrow_ru_360", "ru", {360, 700}, false, 40},
      {"playlist_page_narrow_en_359", "en", {359, 700}, false, 34},
      {"playlist_page_narrow_en_360", "en", {360, 700}, false, 40},
      {"playlist_page_low_search_ru_459", "ru", {1000, 459}, true, 40},
      {"playlist_page_low_search_ru_460", "ru", {1000, 460}, true, 40},
      {"playlist_page_low_search_en_459", "en", {1000, 459}, true, 40},
      {"playlist_page_low_search_en_460", "en", {1000, 460}, true, 40},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    i18n::uiLanguage().set(s.lang);
    showView(playlistPage(id), s.size);
    ASSERT_TRUE(showsText("Morning"));
    if (s.search) {
      tapText("search");
      settleFrames();
      ASSERT_NE(root_.focusManager().textInput(), nullptr) << "the field takes the focus";
      // The pointer leaves the toggle: no tooltip over the field.
      kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
      mouse.hover({4, s.size.height - 4});
      clock_.advance(600ms);
    }
    settleFrames();
    std::vector<kit::Offset> buttons;
    boxesOfSize(root_.renderRoot(), {s.button, s.button}, {0, 0}, &buttons);
    EXPECT_GE(buttons.size(), 3u) << "search, cover and delete at " << s.button << " px";
    EXPECT_TRUE(golden(s.name));
  }
}

// The hero scrolls with the rows: in a low window a drag up moves
// "Слушать" up with the list.
TEST_F(LibraryPageOnCore, ThePlaylistPagesHeroScrollsAwayWithTheRows) {
  const core::Playlist list = twelveRowPlaylist("Длинный", "Row", 60);
  showView(playlistPage(list.id), {1000, 480});
  ASSERT_TRUE(showsText("Row 0"));
  settleFrames();
  kit::Offset before{0, 0}, after{0, 0};
  ASSERT_TRUE(centreOf(root_.renderRoot(), "Слушать", {0, 0}, &before));
  EXPECT_FALSE(hasText("Row 11"));
  kit::testing::FakePointer finger(root_, 3, kit::PointerDeviceKind::touch);
  finger.down({700, 420});
  dragUp(finger, 700, 400, 120);
  finger.up();
  settleFrames();
  if (centreOf(root_.renderRoot(), "Слушать", {0, 0}, &after)) {
    EXPECT_LT(after.y, before.y - 150);
  }
  EXPECT_TRUE(showsText("Row 6"));
  await(native::deletePlaylist(list.id));
}

// The selection bar stands below the list, not over it: the last row,
// scrolled to the end and selected, stays above the bar.
TEST_F(LibraryPageOnCore, ThePlaylistPagesSelectionBarLeavesTheLastRowInView) {
  installMenusModule();
  const core::Playlist list = twelveRowPlaylist("Нижний", "Low", 80);
  showView(playlistPage(list.id), {1000, 600});
  ASSERT_TRUE(showsText("Low 0"));
  kit::testing::FakePointer finger(root_, 4, kit::PointerDeviceKind::touch);
  for (int pass = 0; pass < 3; ++pass) {
    finger.down({300, 520});
    dragUp(finger, 300, 500, 80);
    finger.up();
    settleFrames();
  }
  ASSERT_TRUE(showsText("Low 11"));
  longPressText("Low 11");
  ASSERT_TRUE(showsText("Выбрано: 1"));
  // The list is now shorter by the bar: the wheel takes it to its end again.
  kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
  for (int i = 0; i < 10; ++i) {
    mouse.scroll({300, 300}, {0, 400});
    settleFrames();
  }
  kit::Offset last{0, 0}, bar{0, 0};
  ASSERT_TRUE(centreOf(root_.renderRoot(), "Low 11", {0, 0}, &last));
  ASSERT_TRUE(centreOf(root_.renderRoot(), "Выбрано: 1", {0, 0}, &bar));
  EXPECT_LT(last.y + 30, bar.y - 12) << "the last row sits above the bar";
  await(native::deletePlaylist(list.id));
}

// Three changes of the library 30 ms apart cost one reload, 90 ms after
// the last of them.
TEST_F(LibraryPageOnCore, ThePlaylistPageFoldsABurstOfChangesIntoOneReload) {
  int loads = 0;
  playlistBackend().myPlaylists = [&]() -> kit::Task<std::vector<core::Playlist>> {
    ++loads;
    co_return co_await native::myPlaylists();
  };
  const std::string id = playlistIdOf("Дорога домой");
  showView(playlistPage(id), {1000, 700});
  ASSERT_TRUE(showsText("Morning"));
  const int before = loads;
  for (int i = 0; i < 3; ++i) {
    bump(libraryRevision());
    clock_.advance(30ms);
    kit::drain_main_context();
  }
  clock_.advance(59ms);  // 89 ms after the last
  kit::drain_main_context();
  EXPECT_EQ(loads, before);
  clock_.advance(2ms);
  ASSERT_TRUE(pumpUntil([&] { return loads == before + 1; }));
  clock_.advance(500ms);
  kit::drain_main_context();
  EXPECT_EQ(loads, before + 1);
}

// A playlist the loaded list does not hold: a blank page, no hero, no
// message, no header action but the select-all toggle (which takes no
// room while nothing is selected). One deleted while shown goes blank too.
TEST_F(LibraryPageOnCore, APlaylistPageWithoutItsPlaylistIsBlank) {
  int loads = 0;
  playlistBackend().myPlaylists = [&]() -> kit::Task<std::vector<core::Playlist>> {
    auto all = co_await native::myPlaylists();
    ++loads;
    co_return all;
  };
  showView(playlistPage("no-such-playlist"), {1000, 700});
  ASSERT_TRUE(pumpUntil([&] {
    clock_.advance(16ms);
    frame();
    return loads >= 1;
  }));
  settleFrames();
  EXPECT_EQ(kit::testing::textsOf(root_), std::vector<std::string>{});

  const core::Playlist gone = await(native::createPlaylist("Временный"));
  await(native::addTrackToPlaylist(gone.id, track("21", "Brief", "B", 100)));
  showView(playlistPage(gone.id), {1000, 700});
  ASSERT_TRUE(showsText("Brief"));
  EXPECT_TRUE(hasText("Слушать"));
  await(native::deletePlaylist(gone.id));
  bump(libraryRevision());
  clock_.advance(91ms);
  ASSERT_TRUE(pumpUntil([&] {
    clock_.advance(16ms);
    frame();
    return !hasText("Brief");
  }));
  settleFrames();
  EXPECT_EQ(kit::testing::textsOf(root_), std::vector<std::string>{});
}

// "  AbC " matches titles and artists in any case; the third row shown is
// the seventh track and plays the whole playlist from there; a filtered
// list offers no reordering (its rows show their times, not handles);
// closing the search brings back every row and the hero.
TEST_F(LibraryPageOnCore, ThePlaylistPageSearchFiltersButPlaysTheWholePlaylist) {
  RecordingPlayback player;
  installShellPlayback(&player);
  const core::Playlist list = await(native::createPlaylist("Поиск"));
  const std::vector<core::Track> tracks{
      track("31", "One", "X", 100),       track("32", "abc song", "Y", 100),
      track("33", "Two", "X", 100),       track("34", "Three", "ABCD band", 100),
      track("35", "Four", "X", 100),      track("36", "Five", "X", 100),
      track("37", "Seven aBc", "Z", 100), track("38", "Eight", "X", 100)};
  for (const auto& t : tracks) await(native::addTrackToPlaylist(list.id, t));
  showView(playlistPage(list.id), {1000, 820});
  ASSERT_TRUE(showsText("abc song"));
  EXPECT_FALSE(hasText("1:40"));  // handles in place of the times
  tapText("search");
  settleFrames();
  root_.focusManager().textInput()->commitText("  AbC ");
  ASSERT_TRUE(pumpUntil([&] {
    clock_.advance(16ms);
    frame();
    return !hasText("One");
  }));
  for (const char* shown : {"abc song", "Three", "Seven aBc"}) EXPECT_TRUE(hasText(shown)) << shown;
  for (const char* hidden : {"Two", "Four", "Five", "Eight", "Слушать"})
    EXPECT_FALSE(hasText(hidden)) << hidden;
  EXPECT_TRUE(hasText("1:40"));
  tapText("Seven aBc");
  ASSERT_EQ(player.queues.size(), 1u);
  EXPECT_EQ(player.queues[0].first.size(), 8u);
  EXPECT_EQ(player.queues[0].second, 6);

  root_.focusManager().textInput()->commitText("zzz");
  ASSERT_TRUE(showsText("Ничего не найдено"));
  // The field's own close button, then the header's toggle.
  tapText("\uE5CD");
  ASSERT_TRUE(showsText("Слушать"));
  EXPECT_TRUE(hasText("One"));
  EXPECT_FALSE(hasText("Ничего не найдено"));
  tapText("search");
  settleFrames();
  EXPECT_FALSE(hasText("zzz")) << "the query went with the search row";
  root_.focusManager().textInput()->commitText("Eight");
  ASSERT_TRUE(pumpUntil([&] {
    clock_.advance(16ms);
    frame();
    return !hasText("One");
  }));
  tapText("search");
  ASSERT_TRUE(showsText("Слушать"));
  EXPECT_TRUE(hasText("One"));
  installShellPlayback(nullptr);
  await(native::deletePlaylist(list.id));
}

TEST_F(LibraryPageOnCore, TileMenusOfferWhatTheCollectionAllowsAndAPinSaysSo) {
  show(false, std::nullopt, {1280, 820});
  ASSERT_TRUE(showsText("Focus"));
  settleFrames();
  auto menuAt = [&](const std::string& title) {
    kit::Offset centre{0, 0};
    EXPECT_TRUE(centreOf(root_.renderRoot(), title, {0, 0}, &centre));
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.down(centre, kit::kButtonSecondary);
    mouse.up();
    settleFrames();
  };
  struct Case {
    const char* tile;
    std::vector<const char*> present, absent;
  };
  const Case cases[] = {
      {"Focus", {"Закрепить", "Переименовать", "Удалить плейлист"}, {"Слушать", "Перемешать"}},
      {"Любимые треки",
       {"Слушать", "Перемешать", "Закрепить"},
       {"Переименовать", "Удалить плейлист", "Поделиться"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tile);
    menuAt(c.tile);
    for (const char* t : c.present) EXPECT_TRUE(hasText(t)) << t;
    for (const char* t : c.absent) EXPECT_FALSE(hasText(t)) << t;
    if (std::string(c.tile) == "Focus") {
      kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
      // Escape-free close: choose "Закрепить".
      tapText("Закрепить");
      ASSERT_TRUE(showsText("Плитка закреплена на своём месте"));
      EXPECT_TRUE(TilesLayout::shared().isPinned(playlistIdOf("Focus")));
      settleFrames();
    }
  }
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

// The collection menu's download entry runs the offline store's job for the
// collection's tracks, and is gone once they are in.
TEST_F(LibraryPageOnCore, TheCollectionMenuDownloadsThePlaylistsTracksOnTheOfflineStore) {
  installDownloadsModules({});
  std::vector<std::string> fetched;
  std::vector<std::string> jobKeys;
  OfflineNative native = nativeOfflineCalls();
  native.downloadTrack = [&](std::string, std::string id) -> kit::Task<void> {
    fetched.push_back(id);
    co_return;
  };
  OfflineStore::resetInstance(std::make_unique<OfflineStore>(std::move(native)));
  OfflineStore& store = OfflineStore::instance();
  kit::Subscription jobSub = store.job().listen([&] {
    if (auto j = store.job().value()) jobKeys.push_back(j->key);
  });

  const std::string road = playlistIdOf("Дорога домой");
  show(false, road, {1280, 820});
  ASSERT_TRUE(showsText("Morning"));
  settleFrames();
  tapMoreButton();
  settleFrames();
  EXPECT_FALSE(hasText("Удалить из офлайна"));
  tapText("Скачать весь плейлист");
  ASSERT_TRUE(pumpUntil([&] {
    clock_.advance(16ms);
    frame();
    return fetched.size() == 2 && !store.job().value();
  }));
  std::sort(fetched.begin(), fetched.end());
  EXPECT_EQ(fetched, (std::vector<std::string>{"1", "4"}));
  ASSERT_FALSE(jobKeys.empty());
  EXPECT_EQ(jobKeys.front(), road);

  // Every track is in: the entry is gone.
  settleFrames();
  tapMoreButton();
  settleFrames();
  EXPECT_FALSE(hasText("Скачать весь плейлист"));
  EXPECT_TRUE(hasText("Перенос музыки"));
  jobSub.cancel();
  root_.setView(nullptr);
  OfflineStore::resetInstance();
  libraryDownloadsHooks() = {};
}

// The header's offline button downloads the playlist; once every track is
// in, the collection menu offers "Удалить из офлайна", which asks and takes
// the downloads away on the real core; the button's question answered "Нет"
// keeps them.
// "Оформление плитки" from the favourites' collection menu: a preset and an
// icon are stored in the tile layout at once, and "Сбросить оформление"
// asks, then brings the default look back.
TEST_F(LibraryPageOnCore, TheTileStyleSheetInEnglishAt1280) {
  i18n::uiLanguage().set("en");
  show(true, std::nullopt, {1280, 820});
  ASSERT_TRUE(showsText("Night Drive"));
  settleFrames();
  tapMoreButton();
  settleFrames();
  tapText(i18n::translate("Оформление плитки"));
  ASSERT_TRUE(showsText("PALETTE"));
  slideSheet();
  EXPECT_TRUE(golden("tile_style_sheet_en_1280"));
}

TEST_F(LibraryPageOnCore, TheTileStyleSheetStoresTheLookAndResetsIt) {
  show(true, std::nullopt, {1000, 700});
  ASSERT_TRUE(showsText("Night Drive"));
  settleFrames();
  tapMoreButton();
  settleFrames();
  tapText("Оформление плитки");
  ASSERT_TRUE(showsText("ПАЛИТРА"));
  // The sheet slides in on the frame clock.
  auto slide = [&] { slideSheet(); };
  slide();
  EXPECT_FALSE(hasText("restart_alt")) << "the default look has nothing to reset";
  EXPECT_TRUE(golden("tile_style_sheet_ru_1000"));
  tapText("Океан");
  slide();
  TilesLayout& layout = TilesLayout::shared();
  EXPECT_EQ(layout.favStyle, "ocean");
  tapText("star");
  slide();
  EXPECT_EQ(layout.favIcon, "star");
  EXPECT_EQ(layout.favStyle, "ocean");
  // Stored: a fresh layout over the same store reads the look back.
  TilesLayout again(&settings_);
  await(again.load());
  EXPECT_EQ(again.favStyle, "ocean");
  EXPECT_EQ(again.favIcon, "star");

  ASSERT_TRUE(showsText("restart_alt"));
  tapLastText("restart_alt");
  ASSERT_TRUE(showsText("Сбросить оформление?"));
  slide();
  tapText("Да");
  ASSERT_TRUE(pumpUntil([&] {
    clock_.advance(1ms);
    frame();
    return isDefaultFavouriteLook(layout);
  }));
  EXPECT_TRUE(showsText("Оформление сброшено"));
}

// The pushed playlist page lets its rows be selected: a long press starts
// the selection and shows the bar, a tap adds a row, select-all takes the
// rest, and the bar's delete asks and removes the selected tracks on the
// real core; Escape leaves selection mode first.
TEST_F(LibraryPageOnCore, ThePlaylistPageSelectsRowsAndTheBarRemovesThem) {
  installMenusModule();
  const core::Playlist list = await(native::createPlaylist("Выбор"));
  for (auto t : {track("11", "Alpha", "A", 100), track("12", "Beta", "B", 100),
                 track("13", "Gamma", "C", 100)})
    await(native::addTrackToPlaylist(list.id, t));
  showView(playlistPage(list.id), {1000, 700});
  ASSERT_TRUE(showsText("Gamma"));
  settleFrames();
  EXPECT_FALSE(hasText("select_all"));

  longPressText("Alpha");
  ASSERT_TRUE(showsText("Выбрано: 1"));
  tapText("Beta");
  ASSERT_TRUE(showsText("Выбрано: 2"));
  // Escape clears the selection instead of leaving the page.
  {
    kit::KeyEvent e;
    e.key = kit::keys::kEscape;
    root_.dispatchKey(e);
    e.phase = kit::KeyPhase::up;
    root_.dispatchKey(e);
  }
  settleFrames();
  EXPECT_FALSE(hasText("Выбрано: 2"));
  EXPECT_TRUE(hasText("Gamma"));

  longPressText("Alpha");
  ASSERT_TRUE(showsText("Выбрано: 1"));
  tapText("select_all");
  ASSERT_TRUE(showsText("Выбрано: 3"));
  tapText("deselect");
  settleFrames();
  EXPECT_FALSE(hasText("Выбрано: 3"));

  longPressText("Alpha");
  tapText("Gamma");
  ASSERT_TRUE(showsText("Выбрано: 2"));
  tapLastText("delete");
  ASSERT_TRUE(showsText("Удалить треки?"));
  EXPECT_TRUE(hasText("Удалить 2 трека?"));
  settleFrames();
  tapText("Да");
  ASSERT_TRUE(pumpUntil([&] {
    clock_.advance(16ms);
    frame();
    return !hasText("Gamma") && !hasText("Alpha");
  }));
  EXPECT_TRUE(hasText("Beta"));
  std::vector<std::string> left;
  for (const auto& p : await(native::myPlaylists()))
    if (p.id == list.id)
      for (const auto& t : p.tracks) left.push_back(t.id);
  EXPECT_EQ(left, (std::vector<std::string>{"12"}));
  await(native::deletePlaylist(list.id));
}

TEST_F(LibraryPageOnCore, TheOfflineButtonDownloadsAndTheMenuRemovesThePlaylistsDownloads) {
  installDownloadsModules({});
  // The core removes from the folder the store reads; a download writes
  // the file the core would.
  await(native::setOfflineDir(offlineFolder().string()));
  std::vector<std::string> fetched;
  OfflineNative native = nativeOfflineCalls();
  native.downloadTrack = [&](std::string source, std::string id) -> kit::Task<void> {
    fetched.push_back(id);
    fs::create_directories(offlineFolder());
    zevo::test::write_file(offlineFolder() / (offlineFileKey(source, id) + ".audio"), "ID3");
    co_return;
  };
  OfflineStore::resetInstance(std::make_unique<OfflineStore>(std::move(native)));
  OfflineStore& store = OfflineStore::instance();
  auto frames = [&](const std::function<bool()>& done) {
    return pumpUntil([&] {
      clock_.advance(16ms);
      frame();
      return done();
    });
  };
  auto keys = [&] { return await(store.downloadedKeys()); };

  const std::string road = playlistIdOf("Дорога домой");
  show(false, road, {1280, 820});
  ASSERT_TRUE(showsText("Morning"));
  settleFrames();
  ASSERT_EQ(headerButtons().size(), 2u);
  tapAt(headerButtons().front());
  ASSERT_TRUE(frames([&] { return fetched.size() == 2 && !store.job().value(); }));
  ASSERT_TRUE(keys().contains("soundcloud:4"));

  // All in: the button asks before removing; "Нет" keeps everything.
  settleFrames();
  tapAt(headerButtons().front());
  ASSERT_TRUE(showsText("Удалить загрузки?"));
  EXPECT_TRUE(
      hasText("Треки из «Дорога домой» останутся в медиатеке, но без интернета играть не будут."));
  // The dialog's buttons are tapped once its entrance has settled.
  settleFrames();
  tapText("Нет");
  settleFrames();
  EXPECT_FALSE(hasText("Удалить загрузки?"));
  EXPECT_TRUE(keys().contains("soundcloud:4"));

  // The menu's entry asks the same and removes them.
  tapMoreButton();
  settleFrames();
  EXPECT_FALSE(hasText("Скачать весь плейлист"));
  tapText("Удалить из офлайна");
  ASSERT_TRUE(showsText("Удалить загрузки?"));
  settleFrames();
  tapText("Да");
  ASSERT_TRUE(frames([&] {
    auto k = keys();
    return !k.contains("soundcloud:1") && !k.contains("soundcloud:4");
  }));
  settleFrames();
  tapMoreButton();
  settleFrames();
  EXPECT_TRUE(hasText("Скачать весь плейлист"));
  EXPECT_FALSE(hasText("Удалить из офлайна"));
  root_.setView(nullptr);
  OfflineStore::resetInstance();
  libraryDownloadsHooks() = {};
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

// A square picture file: left half `left`, right half `right`.
fs::path pictureFile(const fs::path& dir, double left, double right) {
  const fs::path file = dir / "cover pick.png";
  kit::CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 600, 600));
  kit::CairoContext cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), left, 0.2, 0.4);
  cairo_rectangle(cr.get(), 0, 0, 300, 600);
  cairo_fill(cr.get());
  cairo_set_source_rgb(cr.get(), right, 0.6, 0.2);
  cairo_rectangle(cr.get(), 300, 0, 300, 600);
  cairo_fill(cr.get());
  cairo_surface_write_to_png(s.get(), file.c_str());
  return file;
}

// Puts a chooser in place that answers `file`, and the saved one back.
class ChooserOverride {
 public:
  explicit ChooserOverride(std::optional<fs::path> file) : saved_(imageFileChooser()) {
    imageFileChooser() = [this, file]() -> kit::Task<std::optional<fs::path>> {
      ++asked;
      co_return file;
    };
  }
  ~ChooserOverride() { imageFileChooser() = saved_; }
  int asked = 0;

 private:
  ImageFileChooser saved_;
};

// A guest's new playlist cover: the tile menu's "Сменить обложку" chooses
// and crops a picture, keeps it as a private file in the support folder
// (its "file://" URI is the cover, kept out of the synced layout), the
// menu then offers "Сбросить обложку"; a cancelled chooser changes nothing.
TEST_F(LibraryPageOnCore, AGuestsNewPlaylistCoverIsAPrivateFileOnThisDevice) {
  const std::string focus = playlistIdOf("Focus");
  ASSERT_FALSE(focus.empty());
  show(false, std::nullopt, {1280, 820});
  ASSERT_TRUE(showsText("Focus"));
  settleFrames();
  auto openMenu = [&] {
    kit::Offset centre{0, 0};
    ASSERT_TRUE(centreOf(root_.renderRoot(), "Focus", {0, 0}, &centre));
    kit::testing::FakePointer mouse(root_, 1, kit::PointerDeviceKind::mouse);
    mouse.down(centre, kit::kButtonSecondary);
    mouse.up();
    settleFrames();
  };
  {
    ChooserOverride cancelled(std::nullopt);
    openMenu();
    EXPECT_FALSE(hasText("Сбросить обложку"));
    tapText("Сменить обложку");
    settleFrames();
    EXPECT_EQ(cancelled.asked, 1);
    EXPECT_FALSE(hasText("Обрезать обложку"));
    EXPECT_FALSE(hasText("Обложка обновлена"));
    EXPECT_FALSE(TilesLayout::shared().coverFor(focus));
  }
  ChooserOverride chooser(pictureFile(tmp_.path(), 0.9, 0.1));
  openMenu();
  tapText("Сменить обложку");
  ASSERT_TRUE(showsText("Обрезать обложку"));
  ASSERT_TRUE(showsText("Сбросить"));
  tapLastText("Сохранить");
  ASSERT_TRUE(showsText("Обложка обновлена"));
  const std::optional<std::string> cover = TilesLayout::shared().coverFor(focus);
  ASSERT_TRUE(cover);
  ASSERT_TRUE(cover->starts_with("file://")) << *cover;
  const fs::path file = cover->substr(7);
  EXPECT_EQ(file.parent_path(), kit::AppDirs::support());
  EXPECT_TRUE(file.filename().string().starts_with("tile_cover_"));
  EXPECT_EQ(file.extension(), ".jpg");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  auto decoded = kit::decodeImage(zevo::test::read_file(file));
  ASSERT_TRUE(std::holds_alternative<kit::ImageRef>(decoded));
  EXPECT_EQ(cairo_image_surface_get_width(std::get<kit::ImageRef>(decoded)->get()), 512);
  // A local cover stays on this device: the synced layout leaves it out.
  EXPECT_EQ(TilesLayout::shared().toJsonText().find("tile_cover_"), std::string::npos);
  settleFrames();
  openMenu();
  EXPECT_TRUE(hasText("Сбросить обложку"));
}

// The tile style sheet's colour tools open the accent picker's two ways
// starting from the current colour: "Свой цвет" its custom colour sheet,
// "Пипетка" its eyedropper over the window. A chosen colour becomes the
// style ("#rrggbb") and clears a cover, shows its upper-case pill and
// fills the "Свой цвет" circle; a cancelled picker changes nothing.
TEST_F(LibraryPageOnCore, TheTileSheetsColourToolsStoreAColourOfTheUsersOwn) {
  struct Asked {
    std::string title;
    std::uint32_t initial;
  };
  std::vector<Asked> asked;
  std::optional<std::uint32_t> answer = 0xFF8B6CFFu;
  AccentChoiceMaker saved = accentChoiceMaker();
  accentChoiceMaker() = [&](kit::BuildContext&, Argb current, std::function<void(Argb)> chosen) {
    ColorChoice c;
    c.current = current;
    c.onChosen = std::move(chosen);
    auto picker = [&](const char* which) {
      return [&, which](Argb initial) -> kit::Task<std::optional<Argb>> {
        asked.push_back({which, initial});
        co_return answer;
      };
    };
    c.showCustomColorSheet = picker("sheet");
    c.pickAccentColor = picker("eyedropper");
    return c;
  };
  TilesLayout& layout = TilesLayout::shared();
  await(layout.load());
  // A local cover: a remote one would start the process's cover cache on
  // this test's clock.
  const std::string cover = "file://" + pictureFile(tmp_.path(), 0.5, 0.5).string();
  await(layout.setFavouriteTile({.style = std::string("ocean"), .cover = cover}));
  show(true, std::nullopt, {1000, 700});
  ASSERT_TRUE(showsText("Night Drive"));
  settleFrames();
  tapMoreButton();
  settleFrames();
  tapText("Оформление плитки");
  ASSERT_TRUE(showsText("ПАЛИТРА"));
  auto slide = [&] { slideSheet(); };
  slide();
  // The two 28 px tools at the right end of the palette line.
  auto tools = [&] {
    kit::Offset palette{0, 0};
    std::vector<kit::Offset> row;
    if (!centreOf(root_.renderRoot(), "ПАЛИТРА", {0, 0}, &palette)) return row;
    std::vector<kit::Offset> boxes;
    boxesOfSize(root_.renderRoot(), {28, 28}, {0, 0}, &boxes);
    for (kit::Offset b : boxes)
      if (std::abs(b.y - palette.y) < 8 && b.x > palette.x) row.push_back(b);
    std::sort(row.begin(), row.end(), [](kit::Offset a, kit::Offset b) { return a.x < b.x; });
    row.erase(std::unique(row.begin(), row.end(),
                          [](kit::Offset a, kit::Offset b) { return std::abs(a.x - b.x) < 1; }),
              row.end());
    return row;
  };
  ASSERT_EQ(tools().size(), 2u);
  tapAt(tools()[1]);  // "Свой цвет"
  slide();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "sheet");
  EXPECT_EQ(asked[0].initial, 0xFF7CC4FFu);  // the first colour of "ocean"
  EXPECT_EQ(layout.favStyle, "#8b6cff");
  EXPECT_FALSE(layout.favCover) << "a colour replaces the cover";
  EXPECT_TRUE(showsText("#8B6CFF"));
  EXPECT_TRUE(golden("tile_style_sheet_own_colour_ru_1000"));

  // The eyedropper starts from the user's colour; a cancelled pick keeps it.
  answer.reset();
  ASSERT_EQ(tools().size(), 2u);
  tapAt(tools()[0]);
  slide();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].title, "eyedropper");
  EXPECT_EQ(asked[1].initial, 0xFF8B6CFFu);
  EXPECT_EQ(layout.favStyle, "#8b6cff");
  accentChoiceMaker() = saved;
  await(layout.resetFavouriteTile());
}

// "Загрузить из галереи" sets the favourites cover (icon and colour stay in
// the layout) and says so; the tile then shows the picture.
TEST_F(LibraryPageOnCore, TheTileSheetsGalleryButtonSetsTheFavouritesCover) {
  TilesLayout& layout = TilesLayout::shared();
  await(layout.load());
  await(layout.setFavouriteTile({.icon = std::string("bolt"), .style = std::string("ocean")}));
  ChooserOverride chooser(pictureFile(tmp_.path(), 0.2, 0.8));
  show(true, std::nullopt, {1000, 700});
  ASSERT_TRUE(showsText("Night Drive"));
  settleFrames();
  tapMoreButton();
  settleFrames();
  tapText("Оформление плитки");
  ASSERT_TRUE(showsText("Загрузить из галереи"));
  slideSheet();
  tapText("Загрузить из галереи");
  ASSERT_TRUE(showsText("Обрезать обложку"));
  ASSERT_TRUE(showsText("Сбросить"));
  tapLastText("Сохранить");
  ASSERT_TRUE(showsText("Обложка обновлена"));
  ASSERT_TRUE(layout.favCover);
  EXPECT_TRUE(layout.favCover->starts_with("file://"));
  EXPECT_EQ(layout.favIcon, "bolt");
  EXPECT_EQ(layout.favStyle, "ocean");
  await(layout.resetFavouriteTile());
}

}  // namespace
}  // namespace zevo::ui

namespace zevo::ui {
namespace {

// The playlist page's "Сменить обложку" opens the cover sheet: "Загрузить
// из галереи" stores a new cover; with a cover of its own the sheet also
// offers "Сбросить обложку", which asks and removes it.
TEST_F(LibraryPageOnCore, ThePlaylistPagesCoverSheetSetsAndResetsTheCover) {
  const core::Playlist list = await(native::createPlaylist("Обложки"));
  await(native::addTrackToPlaylist(list.id, track("21", "Cover Song", "Painter", 120)));
  ChooserOverride chooser(pictureFile(tmp_.path(), 0.3, 0.7));
  showView(playlistPage(list.id), {1000, 700});
  ASSERT_TRUE(showsText("Cover Song"));
  settleFrames();
  tapText("photo_camera");
  slideSheet();
  ASSERT_TRUE(showsText("Загрузить из галереи"));
  EXPECT_FALSE(hasText("Сбросить обложку"));
  tapText("Загрузить из галереи");
  ASSERT_TRUE(showsText("Обрезать обложку"));
  ASSERT_TRUE(showsText("Сбросить"));
  tapLastText("Сохранить");
  ASSERT_TRUE(showsText("Обложка обновлена"));
  ASSERT_TRUE(TilesLayout::shared().coverFor(list.id));
  EXPECT_TRUE(TilesLayout::shared().coverFor(list.id)->starts_with("file://"));

  slideSheet();  // the dialog and the sheet leave on the frame clock
  tapText("photo_camera");
  slideSheet();
  ASSERT_TRUE(showsText("Сбросить обложку"));
  tapText("Сбросить обложку");
  ASSERT_TRUE(showsText("Сбросить обложку?"));
  slideSheet();
  tapText("Да");
  ASSERT_TRUE(showsText("Обложка сброшена"));
  EXPECT_FALSE(TilesLayout::shared().coverFor(list.id));
}

}  // namespace
}  // namespace zevo::ui
