// The real zevo_music on an X server of its own, signed in to the fake
// service, its providers and outside catalogues on saved answers: a query
// typed into the shell's field and submitted with Enter shows the search
// page's tracks and artist card; the card opens the artist page with its
// tracks and releases; a release opens the album page, whose row plays
// (MPRIS2 "Playing", audio on the ALSA file PCM) and is marked; "Назад"
// returns to the artist page. Screenshots of each step go to the test's
// output folder (ZEVO_SHOTS_DIR when set).
#include <cairo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/catalogue/pages/tests/catalogue_program_steps.h"
#include "ui/catalogue/pages/tests/saved_catalogue_answers.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::Reply;
using zevo::test::run_tool;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
constexpr int kFieldX = 540, kFieldY = 68;

// A 120 px cover in one colour.
bool writeCover(const fs::path& path) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 120, 120);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.85, 0.35, 0.55);
  cairo_paint(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  return ok;
}

fs::path shotsDir() {
  if (const char* d = std::getenv("ZEVO_SHOTS_DIR")) return d;
  return fs::temp_directory_path() / "catalogue_pages_shots";
}

TEST(CataloguePagesProgram, SearchOpenTheArtistThenAnAlbumAndPlayARow) {
  if (!run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, ""))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());

  zevo::test::FakeService service;
  zevo::test::FakeUserData data(service);
  data.add_user("tok-7", 7, "seven");
  writeSession(home.path(), "tok-7");

  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedCatalogue(server, home.path()));
  const fs::path cover = home.path() / "cover.png";
  ASSERT_TRUE(writeCover(cover));
  server.route_prefix("GET", "/art/", Reply::file(cover));
  auto providers = providersAt(server);
  zevo::test::EnvGuard serviceUrl("ZEVO_SERVICE_URL", service.base_url());
  zevo::test::EnvGuard itunesUrl("ZEVO_ITUNES_URL", server.url("/itunes"));
  zevo::test::EnvGuard deezerUrl("ZEVO_DEEZER_URL", server.url("/deezer"));

  GSubprocess* app =
      zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(), home.path());
  ASSERT_NE(app, nullptr);
  const std::string pid = g_subprocess_get_identifier(app);
  struct Quit {
    GSubprocess* app;
    ~Quit() { zevo::test::quit_over_mpris(app, kMprisName); }
  } quit{app};

  std::string window;
  ASSERT_TRUE(waitFor(
      [&] {
        auto found = run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x.display());
        if (!found || found->empty()) return false;
        window = found->substr(0, found->find('\n'));
        return true;
      },
      20s))
      << "no window";
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(session, nullptr);
  auto status = [&] {
    return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus");
  };
  ASSERT_TRUE(waitFor([&] { return status().has_value(); }, 20s)) << "no MPRIS2";
  std::this_thread::sleep_for(800ms);  // the signed-in shell settles

  fs::create_directories(shotsDir());
  auto shot = [&](const std::string& name) {
    const std::string script =
        "import gi; gi.require_version('Gdk','3.0'); from gi.repository import Gdk; "
        "w=Gdk.get_default_root_window(); "
        "Gdk.pixbuf_get_from_window(w,0,0,w.get_width(),w.get_height()).savev('" +
        (shotsDir() / name).string() + "','png',[],[])";
    run_tool({"/usr/bin/python3", "-c", script}, x.display());
  };
  // The pointer rests on the target before the click, so the hover it
  // brings is drawn first (a loaded machine may be slow to draw it).
  auto clickAt = [&](int wx, int wy) {
    if (!run_tool(
            {"xdotool", "mousemove", "--window", window, std::to_string(wx), std::to_string(wy)},
            x.display()))
      return false;
    std::this_thread::sleep_for(250ms);
    return run_tool({"xdotool", "click", "1"}, x.display()).has_value();
  };

  // The query, submitted: the search page's provider search and the
  // artist lookup (YouTube answers 404, SoundCloud knows the artist).
  ASSERT_TRUE(clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(run_tool({"xdotool", "type", "--delay", "40", "Neon Rider"}, x.display()));
  ASSERT_TRUE(run_tool({"xdotool", "key", "Return"}, x.display()));
  ASSERT_TRUE(waitFor([&] { return requests(server, "/users/501/toptracks") >= 1; }, 15s))
      << "the artist card's lookup did not run";
  std::this_thread::sleep_for(1500ms);
  shot("01_search_results.png");

  // The artist card opens the artist page: its SoundCloud tracks and, with
  // the service and Deezer knowing no releases, iTunes' list.
  const int toptracks = requests(server, "/users/501/toptracks");
  ASSERT_TRUE(clickAt(450, 240));
  ASSERT_TRUE(waitFor([&] { return requests(server, "/users/501/toptracks") > toptracks; }, 15s))
      << "the artist page did not load the artist";
  ASSERT_TRUE(waitFor([&] { return requests(server, "/itunes/search") >= 1; }, 15s))
      << "the releases were not listed";
  std::this_thread::sleep_for(2000ms);
  shot("02_artist.png");

  // The single's card opens the album page: the iTunes album, its track
  // matched to the playable SoundCloud track.
  // A click while the carousel still settles may miss: ask again.
  ASSERT_TRUE(waitFor(
      [&] {
        if (requests(server, "/itunes/lookup") >= 1) return true;
        clickAt(545, 600);
        return waitFor([&] { return requests(server, "/itunes/lookup") >= 1; }, 3s);
      },
      15s))
      << "the album page did not look the release up";
  std::this_thread::sleep_for(2000ms);  // the track list matched to SoundCloud
  shot("03_album.png");

  // The row plays: the stream is fetched and MPRIS2 says "Playing".
  ASSERT_TRUE(clickAt(429, 408));
  ASSERT_TRUE(waitFor([&] { return requests(server, "/cdn/1001.128.mp3") >= 1; }, 20s))
      << "the row did not start";
  EXPECT_TRUE(waitFor([&] { return status() == std::optional<std::string>("Playing"); }, 15s));
  EXPECT_EQ(zevo::test::mpris_player_property(session, kMprisName, "Metadata"),
            std::optional<std::string>("Night Drive"));
  EXPECT_TRUE(zevo::test::audio::wait_until(
      [&] { return fs::exists(alsa.capture()) && fs::file_size(alsa.capture()) > 44100; }, 15s))
      << "no audio reached the PCM";
  std::this_thread::sleep_for(700ms);
  shot("04_album_playing.png");

  // "Назад" goes back to the artist page, which loads its artist again.
  const int before = requests(server, "/users/501/toptracks");
  ASSERT_TRUE(clickAt(325, 127));
  EXPECT_TRUE(waitFor([&] { return requests(server, "/users/501/toptracks") > before; }, 15s))
      << "\"Назад\" did not return to the artist page";
  std::this_thread::sleep_for(1200ms);
  shot("05_back_to_artist.png");
  g_object_unref(session);
}

}  // namespace
}  // namespace zevo::ui::test
