// The library's bodies reached the way the UI reaches them: the binding
// opens this build's libzevo_core.so, encodes each call, and decodes the
// answer on the main loop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "tests/support/temp_dir.h"
#include "toolkit/async/main_context.h"
#include "toolkit/async/task.h"
#include "ui/base/native/native_core.h"
#include "ui/base/native/tests/binding_wait.h"

namespace zevo::ui::native {
namespace {

// Handed to the binding through ZEVO_CORE_PATH, so the run loads the library from this build's
// ZEVO_BIN_DIR.
const std::string kCorePath = std::string(ZEVO_BIN_DIR) + "/libzevo_core.so";

using ::zevo::ui::native::testing::wait;

using ::zevo::ui::native::testing::error_of;

// The url is left empty on purpose: one found on a track that comes back was filled in by the
// core.
Track track(std::string id, std::string title = "T") {
  return Track{"youtube", std::move(id), std::move(title), "Artist", std::nullopt, 120, ""};
}

// Reduces tracks to "source:id", so order and duplicates can be compared without urls and
// durations.
std::vector<std::string> keys(const std::vector<Track>& ts) {
  std::vector<std::string> out;
  for (const auto& t : ts) out.push_back(t.key());
  return out;
}

// One long run against a single library. Steps build on what earlier ones left, so their order
// matters: the sync export near the end expects k1, the one favourite that survives the favourites
// steps.
void session(const std::string& dir) {
  wait(initApp());
  // Before the library is open.
  auto got1 = wait(getSetting("ui_lang"));
  EXPECT_EQ(got1, std::nullopt);
  // Before the library opens, reading a setting or the followed artists answers empty, while
  // writing a setting or listing favourites is an error.
  EXPECT_EQ(error_of(setSetting("ui_lang", "en")), "библиотека не открыта");
  auto got2 = (error_of(favoriteTracks()));
  EXPECT_EQ(got2, "библиотека не открыта");
  auto got3 = wait(followedArtists());
  EXPECT_TRUE((got3).empty());

  wait(initLibrary(dir));
  wait(initLibrary(dir + "/elsewhere"));

  // A stored empty string must come back as an empty string, distinct from the nullopt that an
  // absent key gives.
  wait(setSetting("ui_lang", ""));
  auto got4 = wait(getSetting("ui_lang"));
  EXPECT_EQ(got4, std::optional<std::string>(""));

  // Playlists.
  Playlist p = wait(createPlaylist("  Mix "));
  EXPECT_EQ(p.name, "Mix");
  wait(addTrackToPlaylist(p.id, track("a")));
  // The playlist already holds a. Adding c, a, c gives c, a: the repeated c and the known a are
  // dropped, and the new track goes in front.
  const std::vector<Track> three{track("c"), track("a"), track("c")};
  wait(addTracksToPlaylist(p.id, three));
  auto lists = wait(myPlaylists());
  EXPECT_EQ(lists.size(), 1u);
  // EXPECT_EQ does not stop the test, so the size is tested again before lists[0] is touched.
  if (!lists.empty()) {
    EXPECT_EQ(keys(lists[0].tracks), (std::vector<std::string>{"youtube:c", "youtube:a"}));
    EXPECT_TRUE(lists[0].tracks[0].url.find("/t/") != std::string::npos);
  }
  wait(removeFromPlaylist(p.id, "youtube", "c"));
  // Saving replaces the tracks exactly as given, so b stays twice, unlike adding, which drops
  // repeats.
  const std::vector<Track> twice{track("b"), track("b")};
  wait(savePlaylistTracks(p.id, twice));
  lists = wait(myPlaylists());
  const std::vector<std::string> bb{"youtube:b", "youtube:b"};
  if (!lists.empty()) {
    EXPECT_EQ(keys(lists[0].tracks), bb);
  }
  wait(deletePlaylist(p.id));
  auto got5 = wait(myPlaylists());
  EXPECT_TRUE((got5).empty());

  // Favourites.
  const std::vector<Track> liked{track("k1"), track("k2")};
  wait(likeTracks(liked));
  auto got6 = wait(isFavorite("youtube", "k1"));
  EXPECT_TRUE(got6);
  // toggleFavorite answers the state after the call: k3 was absent and becomes a favourite (true),
  // k2 was liked and stops being one (false).
  auto got7 = wait(toggleFavorite(track("k3")));
  EXPECT_TRUE(got7);
  auto got8 = wait(toggleFavorite(track("k2")));
  EXPECT_FALSE(got8);
  // The order names k1 alone. k3, a favourite missing from it, is still listed, ahead of the
  // ordered ones.
  const std::vector<std::string> order{"youtube:k1"};
  wait(setFavoritesOrder(order));
  auto got9 = wait(favoriteTracks());
  EXPECT_EQ(keys(got9), (std::vector<std::string>{"youtube:k3", "youtube:k1"}));
  const std::vector<Track> reordered{track("k3"), track("k1")};
  wait(saveFavoritesOrder(reordered));
  auto got10 = wait(favoritesOrder());
  EXPECT_EQ(got10, (std::vector<std::string>{"youtube:k3", "youtube:k1"}));
  const std::vector<Track> unliked{track("k3")};
  wait(unlikeTracks(unliked));
  auto got11 = wait(favoriteTracks());
  EXPECT_EQ(keys(got11), std::vector<std::string>{"youtube:k1"});

  // Listening lists.
  auto got12 = wait(followArtist("youtube", "Band", std::optional<std::string>("https://yt3.ggpht.com/a")));
  EXPECT_TRUE(got12);
  EXPECT_EQ(wait(followedArtists()),
            (std::vector<FollowedArtist>{{"youtube", "Band", std::optional<std::string>("https://yt3.ggpht.com/a")}}));
  auto got13 = wait(unfollowArtist("youtube", "Band"));
  EXPECT_TRUE(got13);
  wait(rememberSearchQuery(" night owl "));
  auto got14 = wait(searchHistory());
  EXPECT_EQ(got14, std::vector<std::string>{"night owl"});
  wait(forgetSearchQuery("night owl"));
  auto got15 = wait(searchHistory());
  EXPECT_TRUE((got15).empty());
  // Seconds come back as hours: 7200 / 3600 = 2.0. The second listen adds no time but still
  // counts, hence 2 listens.
  wait(recordListen("Band", 7200));
  wait(recordListen("Band", 0));
  auto got16 = wait(statsSummary());
  EXPECT_EQ(got16, (ListenTotals{2, 2.0, std::optional<std::string>("Band")}));
  auto got17 = wait(topArtists(5));
  EXPECT_EQ(got17, (std::vector<ArtistCount>{{"Band", 2}}));
  // Two cached tracks, of which w2 is then marked not interested; the cache read must leave it out
  // and answer w1 alone.
  wait(setSetting("wave_cache_v1", R"([["youtube","w1","W","a",null,100.0],["youtube","w2","X","b",null,5.0]])"));
  wait(markNotInterested("youtube", "w2"));
  auto got18 = wait(cachedWaveTracks());
  EXPECT_EQ(keys(got18), std::vector<std::string>{"youtube:w1"});
  wait(rememberDownload(track("d1")));
  wait(forgetDownload("youtube", "d1"));
  // Forgetting the last download leaves the key stored with empty text rather than removing it.
  auto got19 = wait(getSetting("app_downloads_v1"));
  EXPECT_EQ(got19, std::optional<std::string>(""));

  // Sync documents.
  const std::string favs = wait(syncExport("favorites"));
  // A track line opens with source and id, each followed by the unit separator \x1f.
  EXPECT_TRUE(favs.starts_with("youtube\x1fk1\x1f"));
  wait(syncImport("history", "a\nb"));
  auto got20 = wait(searchHistory());
  EXPECT_EQ(got20, (std::vector<std::string>{"a", "b"}));
  // The history merge puts local lines first and compares without ASCII case, so the remote "abc"
  // yields to "Abc" and "xyz" follows.
  auto got21 = wait(syncMerge("history", "Abc", "abc\nxyz"));
  EXPECT_EQ(got21, "Abc\nxyz");
  auto got22 = (error_of(syncExport("bogus")));
  EXPECT_EQ(got22, "unknown sync key bogus");

  // Outside references and maintenance.
  Track linked = wait(trackFromLink("youtube", "dQw4w9WgXcQ", "Title", "", std::nullopt));
  EXPECT_EQ(linked.artist, "");
  EXPECT_TRUE(linked.url.starts_with("http://127.0.0.1:"));
  // A "local" source with a file path is refused with an error instead of becoming a track.
  auto got23 = (error_of(trackFromLink("local", "/etc/passwd", "t", "a", std::nullopt)));
  EXPECT_EQ(got23, "bad track link");
  EXPECT_EQ(error_of(applyApkPatch(dir + "/none", dir + "/none.zst", dir + "/out")),
            "No such file or directory (os error 2)");
}

TEST(LibraryThroughTheBinding, EveryLibraryBodyAnswers) {
  zevo::test::TempDir home;
  // Both variables are set before init() so that they are in place when the core is loaded; the 1
  // replaces a value already in the environment.
  setenv("ZEVO_CORE_PATH", kCorePath.c_str(), 1);
  setenv("HOME", home.path().c_str(), 1);
  wait(NativeCore::instance().init());
  session((home / "data").string());
}

}  // namespace
}  // namespace zevo::ui::native
