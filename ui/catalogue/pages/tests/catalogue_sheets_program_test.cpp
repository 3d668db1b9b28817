// The real zevo_music on an X server of its own, signed in to the fake
// service, SoundCloud and the outside catalogues on saved answers, started
// with a shared playlist's link: the playlist's page is pushed over the
// shell, where no shell navigation is at hand; its row's track menu opens
// the artist ("Профиль автора") as a pushed page of its own, which looks
// the artist up on SoundCloud and lists the artist's tracks and releases; a release's card
// pushes the album page, whose row plays. Screenshots of each step go to
// the test's output folder (ZEVO_SHOTS_DIR when set).
#include <cairo.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_shared_playlists.h"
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
// The first row's menu button in the pushed playlist page and its menu's
// artist entry, the first release card of the pushed artist page and the
// first row of the pushed album page (window pixels).
constexpr int kMenuX = 1234, kMenuY = 286;
constexpr int kArtistX = 560, kArtistY = 736;
constexpr int kReleaseX = 580, kReleaseY = 660;
constexpr int kAlbumRowX = 640, kAlbumRowY = 592;

fs::path shotsDir() {
  if (const char* d = std::getenv("ZEVO_SHOTS_DIR")) return d;
  return fs::temp_directory_path() / "catalogue_sheets_shots";
}

// The program started with the shared playlist's link, signed in, with
// SoundCloud, iTunes (the artist's releases, the single's lookup) and
// Deezer (nothing) on saved answers.
class PushedCataloguePages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, ""))
      GTEST_SKIP() << "needs Xvfb and xdotool";
    ASSERT_FALSE(x.display().empty()) << "no private X server";
    data.add_user("tok-7", 7, "seven");
    writeSession(home.path(), "tok-7");
    shared.put("c0de", R"({"name":"Night","owner":"vera","tracks":[
        {"source":"soundcloud","id":"1001","title":"Night Drive","artist":"Neon Rider","duration":201}]})");

    ASSERT_TRUE(serveSavedCatalogue(server, home.path()));
    providers = providersAt(server);
    env.push_back(std::make_unique<zevo::test::EnvGuard>("ZEVO_SERVICE_URL", service.base_url()));
    env.push_back(std::make_unique<zevo::test::EnvGuard>("ZEVO_ITUNES_URL", server.url("/itunes")));
    env.push_back(std::make_unique<zevo::test::EnvGuard>("ZEVO_DEEZER_URL", server.url("/deezer")));

    app = zevo::test::spawn_private_program(
        ZEVO_BIN_DIR "/zevo_music", {"redadarur://playlist/c0de"}, x.display(), home.path());
    ASSERT_NE(app, nullptr);
    const std::string pid = g_subprocess_get_identifier(app);
    ASSERT_TRUE(waitFor(
        [&] {
          auto found = run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x.display());
          if (!found || found->empty()) return false;
          window = found->substr(0, found->find('\n'));
          return true;
        },
        20s))
        << "no window";
    ASSERT_TRUE(waitFor(
        [&] { return !service.requests_to("GET", "/api/share/playlist/c0de").empty(); }, 20s))
        << "the shared playlist was not asked for";
    std::this_thread::sleep_for(2000ms);  // the pushed page settles
    fs::create_directories(shotsDir());
  }

  void TearDown() override {
    if (app) zevo::test::quit_over_mpris(app, kMprisName);
  }

  void shot(const std::string& name) {
    const std::string script =
        "import gi; gi.require_version('Gdk','3.0'); from gi.repository import Gdk; "
        "w=Gdk.get_default_root_window(); "
        "Gdk.pixbuf_get_from_window(w,0,0,w.get_width(),w.get_height()).savev('" +
        (shotsDir() / name).string() + "','png',[],[])";
    run_tool({"/usr/bin/python3", "-c", script}, x.display());
  }
  // The pointer rests on the target before the click, so the hover it
  // brings is drawn first.
  bool clickAt(int wx, int wy) {
    if (!run_tool(
            {"xdotool", "mousemove", "--window", window, std::to_string(wx), std::to_string(wy)},
            x.display()))
      return false;
    std::this_thread::sleep_for(250ms);
    return run_tool({"xdotool", "click", "1"}, x.display()).has_value();
  }
  // The row's menu, then its artist entry, pushes the artist's page, which
  // asks SoundCloud for the artist.
  ::testing::AssertionResult openArtistSheet() {
    const int lookups = requests(server, "/users/501/toptracks");
    if (!clickAt(640, 600))  // an empty spot first: the window takes the focus
      return ::testing::AssertionFailure() << "no click";
    std::this_thread::sleep_for(300ms);
    if (!clickAt(kMenuX, kMenuY)) return ::testing::AssertionFailure() << "no click";
    std::this_thread::sleep_for(1200ms);
    shot("01b_track_menu.png");
    if (!clickAt(kArtistX, kArtistY)) return ::testing::AssertionFailure() << "no click";
    const bool looked =
        waitFor([&] { return requests(server, "/users/501/toptracks") > lookups; }, 15s);
    std::this_thread::sleep_for(2000ms);
    shot("02_artist_sheet.png");
    if (looked) return ::testing::AssertionSuccess();
    std::string asked;
    for (const auto& r : server.requests()) asked += " " + r.path;
    return ::testing::AssertionFailure()
           << "the artist page did not look the artist up; asked:" << asked;
  }

  zevo::test::PrivateX x;
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa{home.path()};
  zevo::test::FakeService service;
  zevo::test::FakeUserData data{service};
  zevo::test::FakeSharedPlaylists shared{service};
  zevo::test::TestServer server;
  std::vector<std::unique_ptr<zevo::test::EnvGuard>> providers, env;
  GSubprocess* app = nullptr;
  std::string window;
};

TEST_F(PushedCataloguePages, ASharedPlaylistsArtistLinkOpensTheArtistAsAPushedPage) {
  shot("01_shared_playlist.png");
  ASSERT_TRUE(openArtistSheet());
}

TEST_F(PushedCataloguePages, AReleaseOfThePushedArtistPushesItsAlbumWhoseRowPlays) {
  ASSERT_TRUE(openArtistSheet());
  ASSERT_TRUE(waitFor([&] { return requests(server, "/itunes/search") >= 1; }, 15s))
      << "the artist's releases were not listed";
  std::this_thread::sleep_for(1000ms);
  shot("03_artist_releases.png");

  // The single's card pushes the album page, which looks the release up
  // in iTunes and matches its track to the playable SoundCloud one. A
  // click while the strip still settles may miss: ask again.
  ASSERT_TRUE(waitFor(
      [&] {
        if (requests(server, "/itunes/lookup") >= 1) return true;
        clickAt(kReleaseX, kReleaseY);
        return waitFor([&] { return requests(server, "/itunes/lookup") >= 1; }, 3s);
      },
      15s))
      << "the album page did not look the release up";
  std::this_thread::sleep_for(2000ms);
  shot("04_album_sheet.png");

  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(session, nullptr);
  auto status = [&] {
    return zevo::test::mpris_player_property(session, kMprisName, "PlaybackStatus");
  };
  ASSERT_TRUE(clickAt(kAlbumRowX, kAlbumRowY));
  EXPECT_TRUE(waitFor([&] { return requests(server, "/cdn/1001.128.mp3") >= 1; }, 20s))
      << "the album row did not start";
  EXPECT_TRUE(waitFor([&] { return status() == std::optional<std::string>("Playing"); }, 15s));
  EXPECT_EQ(zevo::test::mpris_player_property(session, kMprisName, "Metadata"),
            std::optional<std::string>("Night Drive"));
  EXPECT_TRUE(zevo::test::audio::wait_until(
      [&] { return fs::exists(alsa.capture()) && fs::file_size(alsa.capture()) > 44100; }, 15s))
      << "no audio reached the PCM";
  std::this_thread::sleep_for(700ms);
  shot("05_album_sheet_playing.png");
  g_object_unref(session);
}

}  // namespace
}  // namespace zevo::ui::test
