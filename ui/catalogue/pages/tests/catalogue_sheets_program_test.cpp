// The real zevo_music on an X server of its own, signed in to the fake
// service, SoundCloud on saved answers, started with a shared playlist's
// link: the playlist's page is pushed over the shell, where no shell
// navigation is at hand; its row's artist link opens the artist as a pushed
// page of its own, which looks the artist up on SoundCloud and lists the
// artist's tracks. Screenshots of each step go to
// the test's output folder (ZEVO_SHOTS_DIR when set).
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
#include "tests/support/fake_shared_playlists.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::Reply;
using zevo::test::run_tool;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// The first row's artist link in the pushed playlist page (window pixels).
constexpr int kArtistX = 161, kArtistY = 276;

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

int requests(const zevo::test::TestServer& server, const std::string& path) {
  int n = 0;
  for (const auto& r : server.requests()) n += r.path == path;
  return n;
}

void writeSession(const fs::path& home, const std::string& token) {
  const fs::path dir = home / "XDG_DATA_HOME" / "com.quorvan.zevo_music";
  fs::create_directories(dir);
  const fs::path f = dir / "zevo_session_fallback.json";
  std::ofstream(f) << R"({"zevo_session_v1":")" << token
                   << R"(","zevo_session_v1.user":"{\"id\":7,\"username\":\"seven\"}"})";
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

fs::path shotsDir() {
  if (const char* d = std::getenv("ZEVO_SHOTS_DIR")) return d;
  return fs::temp_directory_path() / "catalogue_sheets_shots";
}

TEST(CatalogueSheetsProgram, ASharedPlaylistsArtistLinkOpensTheArtistAsAPushedPage) {
  if (!run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, ""))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;

  zevo::test::FakeService service;
  zevo::test::FakeUserData data(service);
  zevo::test::FakeSharedPlaylists shared(service);
  data.add_user("tok-7", 7, "seven");
  writeSession(home.path(), "tok-7");
  shared.put("c0de", R"({"name":"Night","owner":"vera","tracks":[
      {"source":"soundcloud","id":"1001","title":"Night Drive","artist":"Neon Rider","duration":201}]})");

  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path()));
  const std::string base = server.base_url();
  using zevo::test::fixture;
  using zevo::test::read_file;
  server.route("GET", "/search/users",
               Reply::json(read_file(fixture("soundcloud/users_search.json"))));
  server.route("GET", "/users/501/toptracks",
               Reply::json(withBase(read_file(fixture("soundcloud/user_toptracks.json")), base)));
  server.route("GET", "/users/501/tracks",
               Reply::json(withBase(read_file(fixture("soundcloud/user_tracks.json")), base)));
  auto providers = providersAt(server);
  zevo::test::EnvGuard serviceUrl("ZEVO_SERVICE_URL", service.base_url());

  GSubprocess* app = zevo::test::spawn_private_program(
      ZEVO_BIN_DIR "/zevo_music", {"redadarur://playlist/c0de"}, x.display(), home.path());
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
  ASSERT_TRUE(
      waitFor([&] { return !service.requests_to("GET", "/api/share/playlist/c0de").empty(); }, 20s))
      << "the shared playlist was not asked for";
  std::this_thread::sleep_for(2000ms);  // the pushed page settles

  fs::create_directories(shotsDir());
  auto shot = [&](const std::string& name) {
    const std::string script =
        "import gi; gi.require_version('Gdk','3.0'); from gi.repository import Gdk; "
        "w=Gdk.get_default_root_window(); "
        "Gdk.pixbuf_get_from_window(w,0,0,w.get_width(),w.get_height()).savev('" +
        (shotsDir() / name).string() + "','png',[],[])";
    run_tool({"/usr/bin/python3", "-c", script}, x.display());
  };
  auto clickAt = [&](int wx, int wy) {
    if (!run_tool(
            {"xdotool", "mousemove", "--window", window, std::to_string(wx), std::to_string(wy)},
            x.display()))
      return false;
    std::this_thread::sleep_for(250ms);
    return run_tool({"xdotool", "click", "1"}, x.display()).has_value();
  };
  shot("01_shared_playlist.png");

  // The row's artist link pushes the artist's page, which asks SoundCloud
  // for the artist.
  const int lookups = requests(server, "/users/501/toptracks");
  ASSERT_TRUE(clickAt(640, 600));  // an empty spot first: the window takes the focus
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(clickAt(kArtistX, kArtistY));
  const bool looked =
      waitFor([&] { return requests(server, "/users/501/toptracks") > lookups; }, 15s);
  std::this_thread::sleep_for(2000ms);
  shot("02_artist_sheet.png");
  std::string asked;
  for (const auto& r : server.requests()) asked += " " + r.path;
  ASSERT_TRUE(looked) << "the artist page did not look the artist up; asked:" << asked;
}

}  // namespace
}  // namespace zevo::ui::test
