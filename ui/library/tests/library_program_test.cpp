// The real zevo_music on an X server of its own, signed in to the fake
// service, its core's SoundCloud on saved answers, started with a shared
// playlist's link: the public playlist page is pushed over the shell;
// "Сохранить себе" makes a local copy in the core's library, "Сохранено"
// then pushes that copy's playlist page, whose "Слушать" plays it (the
// ALSA file PCM gets audio) and whose drag handle reorders it; back in the
// shell, "Медиатека" shows the copy as a tile, which opens the playlist,
// whose "Играть" plays; the library header's "Новый плейлист" makes "Road",
// and a favourite's row menu "В плейлист…" fills it; "Импорт" of a saved
// Spotify playlist's link makes "Road Trip". Screenshots of each
// step go to ZEVO_TEST_SHOTS when it is set.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/dbus_session.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_shared_playlists.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/private_x.h"
#include "tests/support/program_session.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
namespace audio = zevo::test::audio;
using namespace std::chrono_literals;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// Window points: the public page's save button, and "Слушать" on the
// pushed playlist page.
constexpr int kSaveX = 948, kSaveY = 213;
constexpr int kListenX = 532, kListenY = 395;
// The drag handles of that page's two rows.
constexpr int kHandleX = 916, kFirstRowY = 468, kSecondRowY = 542;
// The library's second tile (after the favourites).
constexpr int kTileX = 588, kTileY = 266;
// The collection view's "Играть" and the player bar's play/pause.
constexpr int kPlayX = 570, kPlayY = 304;
constexpr int kBarPlayX = 603, kBarPlayY = 772;
// The bar's heart, the library header's "Новый плейлист", the favourites
// tile and the favourites' first row's menu button.
constexpr int kBarHeartX = 322, kBarHeartY = 772;
constexpr int kNewPlaylistX = 842, kNewPlaylistY = 131;
// (new and grown collections move to the front: "Road", then the favourites)
constexpr int kFavouritesX = 588, kFavouritesY = 266;
constexpr int kRowMoreX = 885, kRowMoreY = 379;
// That row menu's "В плейлист…".
constexpr int kMenuPlaylistX = 960, kMenuPlaylistY = 145;
// The add-to-playlist dialog's "Road" (after "Новый плейлист" and "Night walk").
constexpr int kRoadEntryX = 560, kRoadEntryY = 333;
// The library header's "Импорт".
constexpr int kImportX = 882, kImportY = 131;
// The import wizard's "Перенести" once the link is read.
constexpr int kTransferX = 708, kTransferY = 601;
// Its "Открыть медиатеку" at the end, in the accent colour.
constexpr int kOpenLibraryY = 518;
constexpr std::uint32_t kAccent = 0x9B7BFF;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(LibraryProgram, ALinkedPlaylistIsSavedOpenedPlayedAndShownAsALibraryTile) {
  if (!zevo::test::run_tool(
          {"sh", "-c", "command -v Xvfb && command -v xdotool && command -v ffmpeg"}, ""))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path()));
  auto providers = providersAt(server);
  zevo::test::FakeService service;
  zevo::test::FakeUserData data{service};
  zevo::test::FakeSharedPlaylists shared{service};
  data.add_user("tok-7", 7, "seven");
  zevo::test::write_program_session(home.path(), "tok-7", 7, "seven");
  shared.put("c0de", R"({"name":"Night walk","owner":"vera","tracks":[
      {"source":"soundcloud","id":"1001","title":"Night Drive","artist":"Neon Rider","duration":201},
      {"source":"soundcloud","id":"1002","title":"Low Sun","artist":"Neon Rider","duration":180}]})");
  zevo::test::EnvGuard serviceUrl("ZEVO_SERVICE_URL", service.base_url());
  // Spotify's embed page of a playlist, saved, on a TLS server of the
  // test's own authority.
  zevo::test::TestServer spotify(zevo::test::TestServer::Options{.tls = true});
  spotify.route("GET", "/sp/embed/playlist/road",
                zevo::test::Reply::text(200,
                                        zevo::test::read_file(zevo::test::fixture(
                                            "import/spotify_playlist_embed.html")),
                                        "text/html"));
  zevo::test::EnvGuard testCa("ZEVO_TEST_CA_FILE", spotify.ca_file().string());
  zevo::test::EnvGuard spotifyBase("ZEVO_SPOTIFY_WEB_BASE", spotify.url("/sp/"));

  GSubprocess* app =
      zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {"redadarur://p/c0de"},
                                        x.display(), home.path(), home.path() / "app.log");
  ASSERT_NE(app, nullptr);
  const std::string pid = g_subprocess_get_identifier(app);
  std::string window;
  ASSERT_TRUE(waitFor(
      [&] {
        auto found =
            zevo::test::run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x.display());
        if (!found || found->empty()) return false;
        window = found->substr(0, found->find('\n'));
        return true;
      },
      20s))
      << "no window";
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  auto status = [&] {
    return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus");
  };
  ASSERT_TRUE(waitFor([&] { return status().has_value(); }, 20s));
  // The pointer rests on the target before the click, so the hover it
  // brings is drawn first.
  auto clickAt = [&](int wx, int wy) {
    if (!zevo::test::run_tool(
            {"xdotool", "mousemove", "--window", window, std::to_string(wx), std::to_string(wy)},
            x.display()))
      return false;
    std::this_thread::sleep_for(250ms);
    return zevo::test::run_tool({"xdotool", "click", "1"}, x.display()).has_value();
  };
  zevo::test::Screen screen(x.display());
  const char* shots = std::getenv("ZEVO_TEST_SHOTS");
  int shotNo = 0;
  auto shot = [&](const std::string& name) {
    zevo::test::Shot s = screen.grab(std::strtoul(window.c_str(), nullptr, 10));
    if (shots && !s.empty())
      s.writePng(fs::path(shots) / (std::to_string(++shotNo) + "_" + name + ".png"));
  };
  // The core keeps its playlists as one stored document: a line per
  // playlist, its id, name and track lines apart by the record separator.
  // The lines of the playlists named `name`.
  auto playlistLines = [&](const std::string& name) {
    std::vector<std::string> found;
    const std::string doc =
        zevo::test::program_setting(home.path(), "app_playlists_v1").value_or("");
    std::size_t start = 0;
    while (start <= doc.size()) {
      const std::size_t end = std::min(doc.find('\n', start), doc.size());
      const std::string line = doc.substr(start, end - start);
      const std::size_t a = line.find('\x1e');
      if (a != std::string::npos &&
          line.substr(a + 1, line.find('\x1e', a + 1) - a - 1) == name)
        found.push_back(line);
      start = end + 1;
    }
    return found;
  };
  auto savedCopies = [&] { return playlistLines("Night walk"); };
  auto fields = [](const std::string& line) {
    return std::size_t(std::count(line.begin(), line.end(), '\x1e')) + 1;
  };

  // The link's page asks the service for the playlist.
  ASSERT_TRUE(
      waitFor([&] { return !service.requests_to("GET", "/api/share/playlist/c0de").empty(); }, 20s))
      << "the shared playlist was not asked for";
  std::this_thread::sleep_for(2000ms);
  shot("public_page");
  ASSERT_TRUE(savedCopies().empty());

  // "Сохранить себе": a playlist of the same name and track in the core.
  // An empty spot first: the window takes the focus.
  ASSERT_TRUE(clickAt(640, 600));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(clickAt(kSaveX, kSaveY));
  // (made first, then filled: the copy counts once its tracks are in)
  ASSERT_TRUE(waitFor(
      [&] {
        const auto copies = savedCopies();
        return copies.size() == 1 && fields(copies[0]) == 4;
      },
      15s))
      << "no copy in the library";
  // Its id, its name and the two tracks in the shared order.
  const std::string copy = savedCopies().front();
  EXPECT_EQ(fields(copy), 4u) << copy;
  EXPECT_LT(copy.find("1001"), copy.find("1002")) << copy;
  std::this_thread::sleep_for(800ms);
  shot("saved");

  // "Сохранено" pushes the copy's page; its "Слушать" plays it.
  ASSERT_TRUE(clickAt(kSaveX, kSaveY));
  std::this_thread::sleep_for(1500ms);
  shot("playlist_page");
  ASSERT_TRUE(clickAt(kListenX, kListenY));
  EXPECT_TRUE(waitFor([&] { return status() == std::optional<std::string>("Playing"); }, 20s))
      << "the playlist page did not play";
  EXPECT_EQ(zevo::test::mpris_player_property(session, kMprisName, "Metadata"),
            std::optional<std::string>("Night Drive"));
  EXPECT_TRUE(audio::wait_until(
      [&] { return fs::exists(alsa.capture()) && fs::file_size(alsa.capture()) > 44100; }, 15s))
      << "no audio reached the PCM";
  shot("playing");

  // The second row's drag handle, dragged above the first: the core keeps
  // the new order.
  auto moveTo = [&](int wx, int wy) {
    return zevo::test::run_tool(
               {"xdotool", "mousemove", "--window", window, std::to_string(wx), std::to_string(wy)},
               x.display())
        .has_value();
  };
  ASSERT_TRUE(moveTo(kHandleX, kSecondRowY));
  std::this_thread::sleep_for(250ms);
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "mousedown", "1"}, x.display()));
  for (int y = kSecondRowY - 8; y >= kFirstRowY - 24; y -= 8) {
    ASSERT_TRUE(moveTo(kHandleX, y));
    std::this_thread::sleep_for(40ms);
  }
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "mouseup", "1"}, x.display()));
  EXPECT_TRUE(waitFor(
      [&] {
        const auto copies = savedCopies();
        return copies.size() == 1 && copies[0].find("1002") < copies[0].find("1001");
      },
      10s))
      << "the order was not kept: " << (savedCopies().empty() ? "" : savedCopies()[0]);
  std::this_thread::sleep_for(800ms);
  shot("reordered");

  // Back to the shell; "Медиатека" shows the copy as a tile.
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "key", "Escape"}, x.display()));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "key", "Escape"}, x.display()));
  std::this_thread::sleep_for(800ms);
  shot("shell");
  ASSERT_TRUE(clickAt(100, 197));
  std::this_thread::sleep_for(1500ms);
  shot("library");
  // Paused from the bar; the tile opens the collection, whose "Играть"
  // plays it again.
  ASSERT_TRUE(clickAt(kBarPlayX, kBarPlayY));
  ASSERT_TRUE(waitFor([&] { return status() == std::optional<std::string>("Paused"); }, 10s));
  ASSERT_TRUE(clickAt(kTileX, kTileY));
  std::this_thread::sleep_for(1500ms);
  shot("collection");
  // Its first track now has no stream on the saved answers: the player
  // skips it and plays "Night Drive".
  ASSERT_TRUE(clickAt(kPlayX, kPlayY));
  EXPECT_TRUE(waitFor([&] { return status() == std::optional<std::string>("Playing"); }, 20s))
      << "the collection did not play";
  EXPECT_TRUE(waitFor(
      [&] {
        return zevo::test::mpris_player_property(session, kMprisName, "Metadata") ==
               std::optional<std::string>("Night Drive");
      },
      20s));
  shot("collection_playing");

  // Liked from the bar; "Новый плейлист" of the library's header asks a name
  // and makes an empty playlist.
  ASSERT_TRUE(clickAt(kBarHeartX, kBarHeartY));
  ASSERT_TRUE(waitFor(
      [&] {
        return zevo::test::program_query(home.path(), "SELECT count(*) FROM favorites") ==
               std::optional<std::string>("1");
      },
      10s))
      << "the bar's heart did not like the track";
  ASSERT_TRUE(clickAt(100, 197));
  std::this_thread::sleep_for(1200ms);
  ASSERT_TRUE(clickAt(kNewPlaylistX, kNewPlaylistY));
  std::this_thread::sleep_for(1000ms);
  shot("new_playlist_dialog");
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "type", "--delay", "50", "Road"}, x.display()));
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "key", "Return"}, x.display()));
  ASSERT_TRUE(waitFor([&] { return playlistLines("Road").size() == 1; }, 10s))
      << "no new playlist";
  EXPECT_EQ(fields(playlistLines("Road").front()), 2u);
  std::this_thread::sleep_for(1200ms);
  shot("new_playlist");

  // The favourites tile, its row's menu, "В плейлист…", then "Road": the
  // liked track is added to it.
  ASSERT_TRUE(clickAt(100, 197));
  std::this_thread::sleep_for(1200ms);
  shot("library_again");
  ASSERT_TRUE(clickAt(kFavouritesX, kFavouritesY));
  std::this_thread::sleep_for(1500ms);
  shot("favourites");
  ASSERT_TRUE(clickAt(kRowMoreX, kRowMoreY));
  std::this_thread::sleep_for(1000ms);
  shot("row_menu");
  ASSERT_TRUE(clickAt(kMenuPlaylistX, kMenuPlaylistY));
  std::this_thread::sleep_for(1200ms);
  shot("add_to_playlist");
  ASSERT_TRUE(clickAt(kRoadEntryX, kRoadEntryY));
  ASSERT_TRUE(waitFor(
      [&] {
        const auto road = playlistLines("Road");
        return road.size() == 1 && fields(road[0]) == 3 && road[0].find("1001") != std::string::npos;
      },
      10s))
      << "the liked track was not added: "
      << (playlistLines("Road").empty() ? "" : playlistLines("Road")[0]);
  std::this_thread::sleep_for(1000ms);
  shot("added");

  // "Импорт" with a Spotify playlist's link: read, then transferred.
  ASSERT_TRUE(clickAt(100, 197));
  std::this_thread::sleep_for(1200ms);
  ASSERT_TRUE(clickAt(kImportX, kImportY));
  std::this_thread::sleep_for(1200ms);
  shot("import");
  ASSERT_TRUE(zevo::test::run_tool(
      {"xdotool", "type", "--delay", "20", "https://open.spotify.com/playlist/road"}, x.display()));
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "key", "Return"}, x.display()));
  std::this_thread::sleep_for(2500ms);
  shot("import_read");
  // "Перенести": the core makes "Road Trip" and matches the tracks into it
  // (none of them is on the saved answers); at the end the wizard offers
  // "Открыть медиатеку" (the accent-coloured button across the dialog),
  // which shows the new tile.
  ASSERT_TRUE(clickAt(kTransferX, kTransferY));
  ASSERT_TRUE(waitFor([&] { return playlistLines("Road Trip").size() == 1; }, 60s))
      << "the import made no playlist";
  const bool done = waitFor(
      [&] {
        const zevo::test::Shot s = screen.grab(std::strtoul(window.c_str(), nullptr, 10));
        return s.findInRows(kAccent, kOpenLibraryY - 20, kOpenLibraryY + 20, 16, 5000).has_value();
      },
      60s);
  shot("import_done");
  ASSERT_TRUE(done) << "the transfer did not end";
  ASSERT_TRUE(clickAt(640, kOpenLibraryY));
  std::this_thread::sleep_for(1500ms);
  shot("library_imported");

  zevo::test::quit_over_mpris(app, kMprisName);
  g_object_unref(session);
}

}  // namespace
}  // namespace zevo::ui::test
