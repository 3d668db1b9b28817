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
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/library/tests/library_tiles.h"
#include "ui/library/tests/shared_playlist_bed.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
namespace audio = zevo::test::audio;
using namespace std::chrono_literals;

using zevo::test::poll_until;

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
constexpr int kRowMoreX = 885, kRowMoreY = 420;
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

TEST(LibraryProgram, ALinkedPlaylistIsSavedOpenedPlayedAndShownAsALibraryTile) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  SharedPlaylistBed bed(R"({"name":"Night walk","owner":"vera","tracks":[
      {"source":"soundcloud","id":"1001","title":"Night Drive","artist":"Neon Rider","duration":201},
      {"source":"soundcloud","id":"1002","title":"Low Sun","artist":"Neon Rider","duration":180}]})");
  ASSERT_TRUE(bed.serve());
  // Spotify's embed page of a playlist, saved, on a TLS server of the
  // test's own authority.
  zevo::test::TestServer spotify(zevo::test::TestServer::Options{.tls = true});
  spotify.route(
      "GET", "/sp/embed/playlist/road",
      zevo::test::Reply::text(
          200, zevo::test::read_file(zevo::test::fixture("import/spotify_playlist_embed.html")),
          "text/html"));
  zevo::test::EnvGuard testCa("ZEVO_TEST_CA_FILE", spotify.ca_file().string());
  zevo::test::EnvGuard spotifyBase("ZEVO_SPOTIFY_WEB_BASE", spotify.url("/sp/"));

  zevo::test::ProgramRun program = bed.openLink();
  ASSERT_TRUE(program.up()) << "no window or no MPRIS player";
  const std::string window = std::to_string(program.window());
  auto status = [&] { return program.status(); };
  zevo::test::Screen screen(bed.x.display());
  zevo::test::TestShots shots(screen, program.window());
  auto shot = [&](const std::string& name) { shots.take(name); };
  // The core keeps its playlists as one stored document: a line per
  // playlist, its id, name and track lines apart by the record separator.
  // The lines of the playlists named `name`.
  auto playlistLines = [&](const std::string& name) {
    std::vector<std::string> found;
    const std::string doc =
        zevo::test::program_setting(bed.home.path(), "app_playlists_v1").value_or("");
    std::size_t start = 0;
    while (start <= doc.size()) {
      const std::size_t end = std::min(doc.find('\n', start), doc.size());
      const std::string line = doc.substr(start, end - start);
      const std::size_t a = line.find('\x1e');
      if (a != std::string::npos && line.substr(a + 1, line.find('\x1e', a + 1) - a - 1) == name)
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
  ASSERT_TRUE(poll_until([&] { return bed.linkAsked(); }, 20s))
      << "the shared playlist was not asked for";
  program.settled();
  shot("public_page");
  ASSERT_TRUE(savedCopies().empty());

  // "Сохранить себе": a playlist of the same name and track in the core.
  // An empty spot first: the window takes the focus.
  ASSERT_TRUE(program.clickAt(640, 600));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(program.clickAt(kSaveX, kSaveY));
  // (made first, then filled: the copy counts once its tracks are in)
  ASSERT_TRUE(poll_until(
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
  program.settled();
  shot("saved");

  // "Сохранено" pushes the copy's page; its "Слушать" plays it.
  ASSERT_FALSE(program.clickAndSettle(kSaveX, kSaveY).empty()) << "no playlist page";
  shot("playlist_page");
  ASSERT_TRUE(program.clickAt(kListenX, kListenY));
  EXPECT_TRUE(poll_until([&] { return status() == std::optional<std::string>("Playing"); }, 20s))
      << "the playlist page did not play";
  EXPECT_EQ(program.title(), "Night Drive");
  EXPECT_TRUE(audio::wait_until(
      [&] { return fs::exists(bed.alsa.capture()) && fs::file_size(bed.alsa.capture()) > 44100; },
      15s))
      << "no audio reached the PCM";
  shot("playing");

  // The second row's drag handle, dragged above the first: the core keeps
  // the new order.
  auto moveTo = [&](int wx, int wy) {
    return zevo::test::run_tool(
               {"xdotool", "mousemove", "--window", window, std::to_string(wx), std::to_string(wy)},
               bed.x.display())
        .has_value();
  };
  ASSERT_TRUE(moveTo(kHandleX, kSecondRowY));
  std::this_thread::sleep_for(250ms);
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "mousedown", "1"}, bed.x.display()));
  for (int y = kSecondRowY - 8; y >= kFirstRowY - 24; y -= 8) {
    ASSERT_TRUE(moveTo(kHandleX, y));
    std::this_thread::sleep_for(40ms);
  }
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(zevo::test::run_tool({"xdotool", "mouseup", "1"}, bed.x.display()));
  EXPECT_TRUE(poll_until(
      [&] {
        const auto copies = savedCopies();
        return copies.size() == 1 && copies[0].find("1002") < copies[0].find("1001");
      },
      10s))
      << "the order was not kept: " << (savedCopies().empty() ? "" : savedCopies()[0]);
  program.settled();
  shot("reordered");

  // Back to the shell; "Медиатека" shows the copy as a tile.
  ASSERT_FALSE(program.keyAndSettle("Escape").empty());
  ASSERT_FALSE(program.keyAndSettle("Escape").empty());
  shot("shell");
  ASSERT_FALSE(program.clickAndSettle(100, 197).empty()) << "no library page";
  shot("library");
  // Paused from the bar; the tile opens the collection, whose "Играть"
  // plays it again.
  ASSERT_TRUE(program.clickAt(kBarPlayX, kBarPlayY));
  ASSERT_TRUE(poll_until([&] { return status() == std::optional<std::string>("Paused"); }, 10s));
  ASSERT_FALSE(program.clickAndSettle(kTileX, libraryTileY(kTileY)).empty())
      << "the tile opened nothing";
  shot("collection");
  // Its first track now has no stream on the saved answers: the player
  // skips it and plays "Night Drive".
  ASSERT_TRUE(program.clickAt(kPlayX, kPlayY));
  EXPECT_TRUE(poll_until([&] { return status() == std::optional<std::string>("Playing"); }, 20s))
      << "the collection did not play";
  EXPECT_TRUE(poll_until([&] { return program.title() == "Night Drive"; }, 20s));
  shot("collection_playing");

  // Liked from the bar; "Новый плейлист" of the library's header asks a name
  // and makes an empty playlist.
  ASSERT_TRUE(program.clickAt(kBarHeartX, kBarHeartY));
  ASSERT_TRUE(poll_until(
      [&] {
        return zevo::test::program_query(bed.home.path(), "SELECT count(*) FROM favorites") ==
               std::optional<std::string>("1");
      },
      10s))
      << "the bar's heart did not like the track";
  ASSERT_FALSE(program.clickAndSettle(100, 197).empty()) << "no library page";
  ASSERT_FALSE(program.clickAndSettle(kNewPlaylistX, kNewPlaylistY).empty()) << "no name dialog";
  shot("new_playlist_dialog");
  ASSERT_TRUE(program.type("Road"));
  ASSERT_TRUE(program.key("Return"));
  ASSERT_TRUE(poll_until([&] { return playlistLines("Road").size() == 1; }, 10s))
      << "no new playlist";
  EXPECT_EQ(fields(playlistLines("Road").front()), 2u);
  program.settled();
  shot("new_playlist");

  // The favourites tile, its row's menu, "В плейлист…", then "Road": the
  // liked track is added to it.
  // (the library may be showing already: then nothing changes)
  program.clickAndSettle(100, 197);
  program.settled();
  shot("library_again");
  ASSERT_FALSE(program.clickAndSettle(kFavouritesX, libraryTileY(kFavouritesY)).empty())
      << "no favourites";
  shot("favourites");
  ASSERT_FALSE(program.clickAndSettle(kRowMoreX, kRowMoreY).empty()) << "no row menu";
  shot("row_menu");
  ASSERT_FALSE(program.clickAndSettle(kMenuPlaylistX, kMenuPlaylistY).empty())
      << "no add-to-playlist dialog";
  shot("add_to_playlist");
  ASSERT_TRUE(program.clickAt(kRoadEntryX, kRoadEntryY));
  ASSERT_TRUE(poll_until(
      [&] {
        const auto road = playlistLines("Road");
        return road.size() == 1 && fields(road[0]) == 3 &&
               road[0].find("1001") != std::string::npos;
      },
      10s))
      << "the liked track was not added: "
      << (playlistLines("Road").empty() ? "" : playlistLines("Road")[0]);
  program.settled();
  shot("added");

  // "Импорт" with a Spotify playlist's link: read, then transferred.
  ASSERT_FALSE(program.clickAndSettle(100, 197).empty()) << "no library page";
  // The wizard comes over the page's middle; a click the page took before
  // it was ready is given again, or the link would be typed into nothing.
  ASSERT_FALSE(program.clickUntilChanged(kImportX, kImportY, 440, 300, 400, 200).empty())
      << "no import wizard";
  program.settled();
  shot("import");
  ASSERT_TRUE(program.type("https://open.spotify.com/playlist/road"));
  ASSERT_TRUE(program.key("Return"));
  // Read once the wizard shows "Перенести" (in the accent colour).
  ASSERT_TRUE(poll_until(
      [&] {
        const zevo::test::Shot s = screen.grab(program.window());
        return s.findInRows(kAccent, kTransferY - 20, kTransferY + 20, 16, 5000).has_value();
      },
      30s))
      << "the link was not read";
  shot("import_read");
  // "Перенести": the core makes "Road Trip" and matches the tracks into it
  // (none of them is on the saved answers); at the end the wizard offers
  // "Открыть медиатеку" (the accent-coloured button across the dialog),
  // which shows the new tile.
  ASSERT_TRUE(program.clickAt(kTransferX, kTransferY));
  ASSERT_TRUE(poll_until([&] { return playlistLines("Road Trip").size() == 1; }, 60s))
      << "the import made no playlist";
  const bool done = poll_until(
      [&] {
        const zevo::test::Shot s = screen.grab(program.window());
        return s.findInRows(kAccent, kOpenLibraryY - 20, kOpenLibraryY + 20, 16, 5000).has_value();
      },
      60s);
  shot("import_done");
  ASSERT_TRUE(done) << "the transfer did not end";
  ASSERT_FALSE(program.clickAndSettle(640, kOpenLibraryY).empty()) << "the library did not open";
  shot("library_imported");
}

}  // namespace
}  // namespace zevo::ui::test
