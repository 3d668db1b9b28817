// The real zevo_music on an X server of its own, its outside catalogues and
// SoundCloud played by saved answers: a track chosen from the quick results
// and played for 1.2 s gets its album looked up in the iTunes catalogue
// (the service, not configured here, is skipped) and the album is written
// to "zevo_album_cache_v2.json" in the app support folder; signed in, the
// service is asked first and, when the catalogues know nothing, last.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/private_x.h"
#include "tests/support/program_session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/catalogue/readers/tests/fixture_json.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::Reply;
using zevo::test::run_tool;

// The shell's search field and its first quick result (two suggestions
// above it), in window coordinates.
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;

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

bool requested(const std::vector<zevo::test::RecordedRequest>& log, const std::string& path) {
  for (const auto& r : log)
    if (r.path == path) return true;
  return false;
}

// The program's visible window, waiting up to 20 s; empty when none shows.
std::string windowOf(GSubprocess* app, const std::string& display) {
  const std::string pid = g_subprocess_get_identifier(app);
  std::string window;
  waitFor(
      [&] {
        auto found = run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, display);
        if (!found || found->empty()) return false;
        window = found->substr(0, found->find('\n'));
        return true;
      },
      20s);
  return window;
}

// Once MPRIS2 is up, types "night" into the shell's search field and plays
// the first quick result; true when its audio was asked for.
::testing::AssertionResult playFirstQuickResult(zevo::test::TestServer& server,
                                                const std::string& window,
                                                const std::string& display) {
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!session) return ::testing::AssertionFailure() << "no session bus";
  auto mprisUp = [&] {
    GVariant* r = g_dbus_connection_call_sync(
        session, "org.mpris.MediaPlayer2.RedaDarur", "/org/mpris/MediaPlayer2",
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.mpris.MediaPlayer2.Player", "PlaybackStatus"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (r) g_variant_unref(r);
    return r != nullptr;
  };
  const bool up = waitFor(mprisUp, 20s);
  g_object_unref(session);
  if (!up) return ::testing::AssertionFailure() << "the UI starts MPRIS2 once it is up";
  if (requested(server.requests(), "/itunes/search"))
    return ::testing::AssertionFailure() << "something was looked up before a track played";
  auto clickAt = [&](int wx, int wy) {
    return run_tool({"xdotool", "mousemove", "--window", window, std::to_string(wx),
                     std::to_string(wy), "click", "1"},
                    display)
        .has_value();
  };
  if (!clickAt(kFieldX, kFieldY)) return ::testing::AssertionFailure() << "no click";
  std::this_thread::sleep_for(300ms);
  if (!run_tool({"xdotool", "type", "--delay", "50", "night"}, display))
    return ::testing::AssertionFailure() << "no typing";
  if (!waitFor([&] { return requested(server.requests(), "/search/tracks"); }, 10s))
    return ::testing::AssertionFailure() << "no search";
  std::this_thread::sleep_for(1500ms);  // the answers reach the dropdown
  if (!clickAt(kFieldX, kFirstResultY)) return ::testing::AssertionFailure() << "no click";
  if (!waitFor([&] { return requested(server.requests(), "/cdn/1001.128.mp3"); }, 20s))
    return ::testing::AssertionFailure() << "the chosen track did not start";
  return ::testing::AssertionSuccess();
}

TEST(AlbumProgram, APlayedTrackGetsItsAlbumLookedUpAndCached) {
  if (!run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, ""))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path()));
  server.route("GET", "/itunes/search",
               Reply::json(catalogueFixtureText("night_drive_itunes_search.json")));
  server.route("GET", "/itunes/lookup",
               Reply::json(catalogueFixtureText("night_drive_itunes_lookup.json")));
  server.route("GET", "/deezer/search", Reply::json(R"({"data":[]})"));
  auto providers = providersAt(server);

  zevo::test::EnvGuard serviceUrl("ZEVO_SERVICE_URL", std::nullopt);
  zevo::test::EnvGuard itunesUrl("ZEVO_ITUNES_URL", server.url("/itunes"));
  zevo::test::EnvGuard deezerUrl("ZEVO_DEEZER_URL", server.url("/deezer"));
  GSubprocess* app =
      zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(), home.path());
  ASSERT_NE(app, nullptr);
  struct Quit {
    GSubprocess* app;
    ~Quit() { zevo::test::quit_over_mpris(app, "org.mpris.MediaPlayer2.RedaDarur"); }
  } quit{app};
  const std::string window = windowOf(app, x.display());
  ASSERT_FALSE(window.empty()) << "no window";
  ASSERT_TRUE(playFirstQuickResult(server, window, x.display()));

  // 1.2 s after it became current: the iTunes song search and lookup.
  ASSERT_TRUE(waitFor([&] { return requested(server.requests(), "/itunes/search"); }, 15s))
      << "the album was not looked up";
  for (const auto& r : server.requests()) {
    if (r.path == "/itunes/search") {
      EXPECT_NE(r.query_param("term").value_or("").find("Night Drive"), std::string::npos);
    }
  }
  ASSERT_TRUE(waitFor([&] { return requested(server.requests(), "/itunes/lookup"); }, 15s));
  const fs::path file =
      home / "XDG_DATA_HOME" / "com.quorvan.zevo_music" / "zevo_album_cache_v2.json";
  ASSERT_TRUE(waitFor([&] { return fs::exists(file); }, 15s)) << "no album cache file";
  std::this_thread::sleep_for(200ms);
  const auto doc = nlohmann::json::parse(zevo::test::read_file(file), nullptr, false);
  ASSERT_TRUE(doc.is_object());
  EXPECT_EQ(doc["v"], 3);
  ASSERT_TRUE(doc["albums"].contains("alb:soundcloud:itunes:9001")) << doc.dump();
  const auto& album = doc["albums"]["alb:soundcloud:itunes:9001"];
  EXPECT_EQ(album["title"], "Midnight");
  EXPECT_EQ(album["tracks"][0]["id"], "1001");
  EXPECT_EQ(doc["index"]["id:soundcloud:1001"], "alb:soundcloud:itunes:9001");
  EXPECT_EQ((fs::status(file).permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(AlbumProgram, SignedInTheServiceIsAskedFirstAndLastWithTheSession) {
  if (!run_tool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, ""))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path()));
  // The outside catalogues know no album of it.
  server.route("GET", "/itunes/search", Reply::json(R"({"resultCount":0,"results":[]})"));
  server.route("GET", "/deezer/search", Reply::json(R"({"data":[]})"));
  auto providers = providersAt(server);
  zevo::test::EnvGuard itunesUrl("ZEVO_ITUNES_URL", server.url("/itunes"));
  zevo::test::EnvGuard deezerUrl("ZEVO_DEEZER_URL", server.url("/deezer"));

  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-al", 7, "seven");
  svc.answer("GET", "/api/albums/resolve", Reply::json(R"({"album":null})"));
  svc.answer("GET", "/api/music/album",
             Reply::json(R"({"album":{"title":"Midnight","artist":"Neon Rider","tracks":[]}})"));
  zevo::test::EnvGuard serviceUrl("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::write_program_session(home.path(), "tok-al", 7, "seven");

  GSubprocess* app =
      zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(), home.path());
  ASSERT_NE(app, nullptr);
  struct Quit {
    GSubprocess* app;
    ~Quit() { zevo::test::quit_over_mpris(app, "org.mpris.MediaPlayer2.RedaDarur"); }
  } quit{app};
  const std::string window = windowOf(app, x.display());
  ASSERT_FALSE(window.empty()) << "no window";
  ASSERT_TRUE(playFirstQuickResult(server, window, x.display()));

  auto at = [&](const std::string& path) {
    const auto log = svc.requests();
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i].path == path) return i;
    return log.size();
  };
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& r : svc.requests())
          if (r.path == "/api/music/album") return true;
        return false;
      },
      30s))
      << "the service's album endpoint was not asked";
  std::vector<zevo::test::RecordedRequest> resolve, album;
  for (const auto& r : svc.requests()) {
    if (r.path == "/api/albums/resolve") resolve.push_back(r);
    if (r.path == "/api/music/album") album.push_back(r);
  }
  ASSERT_EQ(resolve.size(), 1u);
  ASSERT_EQ(album.size(), 1u);
  EXPECT_LT(at("/api/albums/resolve"), at("/api/music/album"));
  EXPECT_TRUE(requested(server.requests(), "/itunes/search")) << "the catalogues come between";
  for (const auto* r : {&resolve[0], &album[0]})
    EXPECT_EQ(r->header("Authorization"), std::optional<std::string>("Bearer tok-al")) << r->path;
  EXPECT_EQ(resolve[0].query_param("title"), "Night Drive");
  EXPECT_EQ(resolve[0].query_param("source"), "soundcloud");
  EXPECT_EQ(resolve[0].query_param("id"), "1001");
  EXPECT_EQ(album[0].query_param("source"), "soundcloud");
  EXPECT_EQ(album[0].query_param("id"), "1001");
  EXPECT_EQ(album[0].query_param("title"), "Night Drive");
  EXPECT_EQ(album[0].query_param("dur"), "202");
}

}  // namespace
}  // namespace zevo::ui::test
