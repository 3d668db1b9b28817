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
#include "ui/app/native/native_core.h"

namespace zevo::ui::native {
namespace {

const std::string kCorePath = std::string(ZEVO_BIN_DIR) + "/libzevo_core.so";

template <class T>
bool run(kit::Task<T> task) {
  kit::Future<T> f = kit::start(std::move(task));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!f.ready() && std::chrono::steady_clock::now() < deadline) kit::drain_main_context();
  return f.ready();
}

Track track(std::string id, std::string title = "T") {
  return Track{"youtube", std::move(id), std::move(title), "Artist", std::nullopt, 120, ""};
}

std::vector<std::string> keys(const std::vector<Track>& ts) {
  std::vector<std::string> out;
  for (const auto& t : ts) out.push_back(t.key());
  return out;
}

// Awaits a call that must fail and answers its error text.
template <class T>
kit::Task<std::string> error_of(kit::Task<T> call) {
  try {
    (void)co_await std::move(call);
  } catch (const BridgeError& e) {
    co_return e.message();
  }
  co_return "<no error>";
}

kit::Task<void> error_of_void(kit::Task<void> call, std::string* out) {
  try {
    co_await std::move(call);
    *out = "<no error>";
  } catch (const BridgeError& e) {
    *out = e.message();
  }
}

kit::Task<void> session(std::string dir) {
  co_await initApp();
  // Before the library is open.
  EXPECT_EQ(co_await getSetting("ui_lang"), std::nullopt);
  std::string err;
  co_await error_of_void(setSetting("ui_lang", "en"), &err);
  EXPECT_EQ(err, "библиотека не открыта");
  EXPECT_EQ(co_await error_of(favoriteTracks()), "библиотека не открыта");
  EXPECT_TRUE((co_await followedArtists()).empty());

  co_await initLibrary(dir);
  co_await initLibrary(dir + "/elsewhere");

  co_await setSetting("ui_lang", "");
  EXPECT_EQ(co_await getSetting("ui_lang"), std::optional<std::string>(""));

  // Playlists.
  Playlist p = co_await createPlaylist("  Mix ");
  EXPECT_EQ(p.name, "Mix");
  co_await addTrackToPlaylist(p.id, track("a"));
  co_await addTracksToPlaylist(p.id, {track("c"), track("a"), track("c")});
  auto lists = co_await myPlaylists();
  EXPECT_EQ(lists.size(), 1u);
  if (!lists.empty()) {
    EXPECT_EQ(keys(lists[0].tracks), (std::vector<std::string>{"youtube:c", "youtube:a"}));
    EXPECT_TRUE(lists[0].tracks[0].url.find("/t/") != std::string::npos);
  }
  co_await removeFromPlaylist(p.id, "youtube", "c");
  co_await savePlaylistTracks(p.id, {track("b"), track("b")});
  lists = co_await myPlaylists();
  if (!lists.empty()) EXPECT_EQ(keys(lists[0].tracks), (std::vector<std::string>{"youtube:b", "youtube:b"}));
  co_await deletePlaylist(p.id);
  EXPECT_TRUE((co_await myPlaylists()).empty());

  // Favourites.
  co_await likeTracks({track("k1"), track("k2")});
  EXPECT_TRUE(co_await isFavorite("youtube", "k1"));
  EXPECT_TRUE(co_await toggleFavorite(track("k3")));
  EXPECT_FALSE(co_await toggleFavorite(track("k2")));
  co_await setFavoritesOrder({"youtube:k1"});
  EXPECT_EQ(keys(co_await favoriteTracks()), (std::vector<std::string>{"youtube:k3", "youtube:k1"}));
  co_await saveFavoritesOrder({track("k3"), track("k1")});
  EXPECT_EQ(co_await favoritesOrder(), (std::vector<std::string>{"youtube:k3", "youtube:k1"}));
  co_await unlikeTracks({track("k3")});
  EXPECT_EQ(keys(co_await favoriteTracks()), std::vector<std::string>{"youtube:k1"});

  // Listening lists.
  EXPECT_TRUE(co_await followArtist("youtube", "Band", std::optional<std::string>("https://yt3.ggpht.com/a")));
  EXPECT_EQ(co_await followedArtists(),
            (std::vector<FollowedArtist>{{"youtube", "Band", std::optional<std::string>("https://yt3.ggpht.com/a")}}));
  EXPECT_TRUE(co_await unfollowArtist("youtube", "Band"));
  co_await rememberSearchQuery(" night owl ");
  EXPECT_EQ(co_await searchHistory(), std::vector<std::string>{"night owl"});
  co_await forgetSearchQuery("night owl");
  EXPECT_TRUE((co_await searchHistory()).empty());
  co_await recordListen("Band", 7200);
  co_await recordListen("Band", 0);
  EXPECT_EQ(co_await statsSummary(), (ListenTotals{2, 2.0, std::optional<std::string>("Band")}));
  EXPECT_EQ(co_await topArtists(5), (std::vector<ArtistCount>{{"Band", 2}}));
  co_await setSetting("wave_cache_v1", R"([["youtube","w1","W","a",null,100.0],["youtube","w2","X","b",null,5.0]])");
  co_await markNotInterested("youtube", "w2");
  EXPECT_EQ(keys(co_await cachedWaveTracks()), std::vector<std::string>{"youtube:w1"});
  co_await rememberDownload(track("d1"));
  co_await forgetDownload("youtube", "d1");
  EXPECT_EQ(co_await getSetting("app_downloads_v1"), std::optional<std::string>(""));

  // Sync documents.
  const std::string favs = co_await syncExport("favorites");
  EXPECT_TRUE(favs.starts_with("youtube\x1fk1\x1f"));
  co_await syncImport("history", "a\nb");
  EXPECT_EQ(co_await searchHistory(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(co_await syncMerge("history", "Abc", "abc\nxyz"), "Abc\nxyz");
  EXPECT_EQ(co_await error_of(syncExport("bogus")), "unknown sync key bogus");

  // Outside references and maintenance.
  Track linked = co_await trackFromLink("youtube", "dQw4w9WgXcQ", "Title", "", std::nullopt);
  EXPECT_EQ(linked.artist, "");
  EXPECT_TRUE(linked.url.starts_with("http://127.0.0.1:"));
  EXPECT_EQ(co_await error_of(trackFromLink("local", "/etc/passwd", "t", "a", std::nullopt)), "bad track link");
  co_await error_of_void(applyApkPatch(dir + "/none", dir + "/none.zst", dir + "/out"), &err);
  EXPECT_EQ(err, "No such file or directory (os error 2)");
}

TEST(LibraryThroughTheBinding, EveryLibraryBodyAnswers) {
  zevo::test::TempDir home;
  setenv("ZEVO_CORE_PATH", kCorePath.c_str(), 1);
  setenv("HOME", home.path().c_str(), 1);
  ASSERT_TRUE(run(NativeCore::instance().init()));
  ASSERT_TRUE(run(session((home / "data").string())));
}

}  // namespace
}  // namespace zevo::ui::native
