// The sidebar, the library, the home tiles and the search each read the
// playlists on their own; equal reads come back as one shared copy, so a
// long playlist is kept once, and a changed read is never mistaken for it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/clock.h"
#include "ui/home/home_model.h"
#include "ui/home/home_rules.h"
#include "ui/library/library_backend.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_sidebar.h"

namespace zevo::ui {
namespace {

// Builds playlists in memory and compares separate reads by address as well as by value. The plain
// tests call the sharing and home rules directly; the fixture swaps the global playlist and
// library backends for coroutines that answer from its own fields, so a test edits `stored` or
// `order` and reads again. Each reader's task is spawned and the virtual clock settled before its
// result is looked at. A list stays shareable while somebody holds it, so the tests keep the
// earlier result alive across the next read.
core::Playlist playlist(std::string id, int tracks) {
  core::Playlist p;
  p.id = id;
  p.name = "Плейлист " + id;
  for (int i = 0; i < tracks; ++i) {
    core::Track t;
    t.source = "youtube";
    t.id = id + std::to_string(i);
    t.title = "Song " + std::to_string(i);
    p.tracks.push_back(t);
  }
  return p;
}

// A template, so that the same check takes a plain vector and an OrderedPlaylists; it needs only
// iteration and an `id`.
template <class Lists>
std::vector<std::string> ids(const Lists& lists) {
  std::vector<std::string> out;
  for (const auto& p : lists) out.push_back(p.id);
  return out;
}

TEST(PlaylistCopies, AnEqualReadGivesTheHeldCopyAndAChangedOneItsOwn) {
  const std::vector<core::Playlist> first{playlist("a", 3), playlist("b", 2)};
  std::vector<core::Playlist> renamed = first;
  renamed[1].name = "Другое";
  std::vector<core::Playlist> retitled = first;
  // Only a title deep in the list changes: the ids and the track count stay equal, so a comparison
  // by those alone would wrongly share the copy.
  retitled[0].tracks[2].title = "Song 2 (live)";
  std::vector<core::Playlist> shorter = first;
  shorter[0].tracks.pop_back();
  struct Case {
    const char* name;
    std::vector<core::Playlist> next;
    bool same;
  };
  const Case cases[] = {
      {"equal", first, true},
      {"a playlist renamed", renamed, false},
      {"a track retitled", retitled, false},
      {"a track removed", shorter, false},
      {"reordered", {first[1], first[0]}, false},
      {"none left", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // `held` has to stay alive while `next` is made, or there would be no copy to share in the
    // equal case.
    const SharedPlaylistList held = sharePlaylists(first);
    const SharedPlaylistList next = sharePlaylists(c.next);
    EXPECT_EQ(next.sameAs(held), c.same);
    // Shared or not, the result must read exactly as the list passed in, and the held copy must
    // not change with it.
    EXPECT_EQ(next.list(), c.next);
    EXPECT_EQ(held.list(), first);
  }
  // The lists live as long as their holders, never for the sharing alone.
  std::weak_ptr<const std::vector<core::Playlist>> gone;
  {
    // The block makes `once` the last owner: the temporary two lines down dies with its own
    // statement, so the list should be freed at the closing brace.
    const SharedPlaylistList once = sharePlaylists(first);
    gone = once.pointer();
    EXPECT_TRUE(sharePlaylists(first).sameAs(once));
  }
  EXPECT_TRUE(gone.expired());
  // With the earlier list freed, the same content must come back as a new, complete list.
  EXPECT_EQ(sharePlaylists(first).list(), first);
}

class PlaylistCopiesInTheShell : public ::testing::Test {
 protected:
  // The members are initialised before this body runs, so `saved_` and `savedLibrary_` already
  // hold the original backends when they are replaced here.
  PlaylistCopiesInTheShell() {
    playlistBackend().myPlaylists = [this]() -> kit::Task<std::vector<core::Playlist>> {
      // Copies the member, so each read produces its own vector and equal addresses later can come
      // only from the sharing.
      co_return stored;
    };
    playlistBackend().tileOrder = [this]() -> kit::Task<std::vector<std::string>> {
      co_return order;
    };
    libraryBackend().favoriteTracks = []() -> kit::Task<std::vector<core::Track>> {
      co_return std::vector<core::Track>{};
    };
  }
  // The installed lambdas capture `this`, so the originals must be back before the fixture is
  // gone.
  ~PlaylistCopiesInTheShell() override {
    playlistBackend() = saved_;
    libraryBackend() = savedLibrary_;
  }

  OrderedPlaylists sidebar() {
    std::optional<OrderedPlaylists> got;
    // The callback writes to a local by reference; settling the clock before returning lets the
    // reload deliver its list while that local still exists.
    kit::spawn(reloadSidebarPlaylists([&](OrderedPlaylists l) { got = std::move(l); }));
    clock_.settle();
    // ASSERT cannot be used in a function that returns a value, so a missing answer is reported
    // here and an empty list returned.
    EXPECT_TRUE(got.has_value());
    return got.value_or(OrderedPlaylists());
  }

  std::optional<LibrarySnapshot> library() {
    std::optional<LibrarySnapshot> got;
    // `out` is a parameter and not a capture: the lambda object is gone at the end of this
    // statement, while parameters live on in the coroutine frame.
    kit::spawn([](std::optional<LibrarySnapshot>& out) -> kit::Task<void> {
      out = co_await loadLibrarySnapshot();
    }(got));
    clock_.settle();
    return got;
  }

  // A home model reading through the test's backends into `caches`.
  static HomeModel homeOn(HomeCaches& caches) {
    HomeModel::Deps deps;
    deps.core.myPlaylists = [](PlaylistsRead how) { return readPlaylists(how); };
    // Taken from the backend at this moment, so a test with its own favourites installs them
    // before it calls homeOn.
    deps.core.favoriteTracks = libraryBackend().favoriteTracks;
    // The model gets a pointer to the caller's caches, which is why the tests declare the caches
    // before the model.
    deps.caches = &caches;
    return HomeModel(std::move(deps));
  }

  kit::VirtualClock clock_;
  kit::ClockOverride override_{clock_};
  PlaylistBackend saved_ = playlistBackend();
  LibraryBackend savedLibrary_ = libraryBackend();
  std::vector<core::Playlist> stored{playlist("a", 4), playlist("b", 2), playlist("c", 5)};
  std::vector<std::string> order;
};

TEST_F(PlaylistCopiesInTheShell, TheSidebarAndTheLibraryKeepOneCopyWhateverTheTileOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> order;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"no tile order", {}, {"a", "b", "c"}},
      {"the same order", {"a", "b", "c"}, {"a", "b", "c"}},
      {"unknown ids and the rest after", {"zz", "a"}, {"a", "b", "c"}},
      {"a playlist moved up", {"c", "zz", "a"}, {"c", "a", "b"}},
      {"one named, the others after it", {"b"}, {"b", "a", "c"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    order = c.order;
    // The shortcut must agree with really ordering the list: {"zz", "a"} leaves a, b, c as it was,
    // so it is true, while {"b"} gives b, a, c, so it is false.
    EXPECT_EQ(sidebarOrderKeeps(stored, order),
              ids(orderSidebarPlaylists(stored, order)) == ids(stored));
    const OrderedPlaylists shown = sidebar();
    EXPECT_EQ(ids(shown), c.shown);
    EXPECT_EQ(ids(orderSidebarPlaylists(stored, order)), c.shown);
    // A moved playlist is the shared one, not a copy.
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // The address checks show that an element lies inside the shared vector's own storage, which
      // a comparison by value could not tell from a copy.
      EXPECT_EQ(shown.share(i).get(), &shown[i]);
      EXPECT_GE(&shown[i], shown.shared().list().data());
      EXPECT_LT(&shown[i], shown.shared().list().data() + shown.shared().size());
    }
    // The new variable hides the method of the same name, hence `this->`.
    const std::optional<LibrarySnapshot> library = this->library();
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(library->playlists.list(), stored);  // the core's order
    // `shown` is still held here, so the library's read had a live copy to meet, even when the
    // sidebar shows another order.
    EXPECT_TRUE(library->playlists.sameAs(shown.shared()));
  }
}

TEST_F(PlaylistCopiesInTheShell, HomeTilesPointIntoTheSidebarsCopyHoweverManyPlaylists) {
  struct Case {
    const char* name;
    std::vector<int> tracks;         // of each playlist in turn
    std::vector<std::size_t> tiles;  // the playlists the tiles show
  };
  const Case cases[] = {
      {"three", {4, 2, 5}, {0, 1, 2}},
      {"five, two too short", {1, 3, 2, 0, 6}, {1, 2, 4}},
      {"six", {2, 2, 2, 2, 2, 2}, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stored.clear();
    for (std::size_t i = 0; i < c.tracks.size(); ++i)
      stored.push_back(playlist(std::string(1, char('a' + i)), c.tracks[i]));
    const OrderedPlaylists shown = sidebar();
    HomeCaches caches;
    HomeModel home = homeOn(caches);
    kit::spawn(home.loadPlaylists(PlaylistsRead::fresh));
    clock_.settle();
    EXPECT_EQ(caches.playlists, shown.shared().pointer());  // the one copy, not three of its own
    std::vector<std::size_t> tiles;
    // The index counts in the whole list, not among the playlists that qualify: with 1, 3, 2, 0
    // and 6 tracks, numbers 0 and 3 are too short and the tiles point to 1, 2 and 4.
    for (const QuickTile& t : quickTiles(false, {}, *caches.playlists, 6)) tiles.push_back(t.index);
    EXPECT_EQ(tiles, c.tiles);
  }
}

TEST_F(PlaylistCopiesInTheShell, TheLibraryAndTheHomeKeepOneCopyOfTheFavourites) {
  std::vector<core::Track> favourites = playlist("f", 40).tracks;
  // Captures the vector by reference, so the later pop_back shows in the next read without
  // installing the backend again.
  libraryBackend().favoriteTracks = [&]() -> kit::Task<std::vector<core::Track>> {
    co_return favourites;
  };
  HomeCaches caches;
  HomeModel home = homeOn(caches);
  kit::spawn(home.loadFavourites());
  clock_.settle();
  const std::optional<LibrarySnapshot> library = this->library();
  ASSERT_TRUE(library.has_value());
  EXPECT_EQ(library->favourites.list(), favourites);
  EXPECT_TRUE(library->favourites.sameAs(caches.favourites));
  // A changed read is its own copy.
  favourites.pop_back();
  // The library snapshot still holds the 40 tracks while the home reads 39, so the two must now
  // part.
  kit::spawn(home.loadFavourites());
  clock_.settle();
  EXPECT_EQ(caches.favourites.list(), favourites);
  EXPECT_FALSE(library->favourites.sameAs(caches.favourites));
}

// The cases fix both limits: three playlists of two tracks pass, a fourth playlist fails, and so
// does one with a single track. An empty list passes, as nothing is left out.
TEST(HomePlaylists, TheTilesTakeTheWholeListOnlyWhenTheyWouldShowEveryPlaylist) {
  struct Case {
    const char* name;
    std::vector<int> tracks;  // of each playlist in turn
    bool all;
  };
  const Case cases[] = {
      {"none", {}, true},
      {"two long enough", {2, 30}, true},
      {"three", {2, 2, 2}, true},
      {"four", {2, 2, 2, 2}, false},
      {"one too short", {5, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<core::Playlist> all;
    for (std::size_t i = 0; i < c.tracks.size(); ++i)
      all.push_back(playlist(std::to_string(i), c.tracks[i]));
    EXPECT_EQ(homePlaylistsTakeAll(all), c.all);
    if (c.all) {
      // Taking the list whole is right only if picking the tiles' playlists would have returned
      // the very same list.
      EXPECT_EQ(homePlaylists(all), all);
    }
  }
}

}  // namespace
}  // namespace zevo::ui
