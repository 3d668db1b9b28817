// The real zevo_music on a private X server of its own (so parallel tests
// cannot take its pointer or keyboard), a private session bus and private
// XDG folders, its core's providers on saved answers: a click into the
// shell's search field and "night" typed through the X server show the
// quick results, a click on the SoundCloud track plays it (MPRIS2 says
// "Playing" with its title) and its audio reaches the ALSA file PCM; the
// player bar's heart then adds the playing track to the favourites.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// Where the shell draws the search field and the first quick result with
// two suggestions above it, in window coordinates.
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;
// The player bar's heart: the first of the two buttons in the pill that
// ends the bar's left block (flex 10 of 35 of the content row inside the
// shell's 8 px inset and the bar's 18 px padding), 48 px above the
// window's bottom.
int heartX(int windowWidth) { return int(8 + 18 + (windowWidth - 16 - 36 - 24) * 10.0 / 35 - 48); }
constexpr int kHeartFromBottom = 48;

// How often the library under `home` lists the track as a favourite (read
// while the program runs; -1 while there is no library yet).
int favouriteRows(const fs::path& home, const std::string& provider, const std::string& id) {
  std::error_code ec;
  for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() != "player.db") continue;
    sqlite3* db = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(it->path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(
              db, "SELECT COUNT(*) FROM favorites WHERE provider_id = ?1 AND external_id = ?2", -1,
              &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, provider.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) rows = sqlite3_column_int(st, 0);
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return rows;
  }
  return -1;
}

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

using zevo::test::PrivateX;
std::optional<std::string> runTool(const std::vector<std::string>& argv,
                                   const std::string& display) {
  return zevo::test::run_tool(argv, display);
}

std::optional<std::string> mprisProperty(GDBusConnection* bus, const char* name) {
  return zevo::test::mpris_player_property(bus, kMprisName, name);
}

TEST(SearchProgram, TypingIntoTheShellShowsQuickResultsAndClickingOnePlaysIt) {
  if (!runTool({"sh", "-c", "command -v Xvfb && command -v xdotool"}, ""))
    GTEST_SKIP() << "needs Xvfb and xdotool";
  PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::DbusSession bus;
  zevo::test::TempDir home;
  zevo::test::audio::AlsaCapture alsa(home.path());
  zevo::test::TestServer server;
  ASSERT_TRUE(serveSavedSoundCloud(server, home.path()));
  auto providers = providersAt(server);

  GSubprocess* app =
      zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, x.display(), home.path());
  ASSERT_NE(app, nullptr);
  const std::string pid = g_subprocess_get_identifier(app);

  // The window, once mapped, and where it is.
  std::string window;
  ASSERT_TRUE(waitFor(
      [&] {
        auto found = runTool({"xdotool", "search", "--onlyvisible", "--pid", pid}, x.display());
        if (!found || found->empty()) return false;
        window = found->substr(0, found->find('\n'));
        return true;
      },
      20s))
      << "no window";
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(waitFor([&] { return mprisProperty(session, "PlaybackStatus").has_value(); }, 20s))
      << "the UI starts MPRIS2 once it is up";

  auto clickAt = [&](int wx, int wy) {
    return runTool({"xdotool", "mousemove", "--window", window, std::to_string(wx),
                    std::to_string(wy), "click", "1"},
                   x.display())
        .has_value();
  };
  ASSERT_TRUE(clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(runTool({"xdotool", "type", "--delay", "50", "night"}, x.display()).has_value());
  // The quick results come from the core's SoundCloud search after 260 ms.
  ASSERT_TRUE(waitFor(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/search/tracks" && r.query_param("q") == "night") return true;
        return false;
      },
      10s))
      << "typing started no online search";
  EXPECT_TRUE(waitFor(
      [&] {
        for (const auto& r : server.requests())
          if (r.path == "/search/queries" && r.query_param("q") == "night") return true;
        return false;
      },
      10s))
      << "no suggestions were asked for";
  std::this_thread::sleep_for(1500ms);  // the answers reach the dropdown

  ASSERT_TRUE(clickAt(kFieldX, kFirstResultY));
  EXPECT_TRUE(waitFor([&] { return mprisProperty(session, "PlaybackStatus") == "Playing"; }, 20s))
      << "the player did not start";
  EXPECT_EQ(mprisProperty(session, "Metadata"), "Night Drive");
  EXPECT_TRUE(waitFor(
      [&] {
        const auto samples = zevo::test::audio::read_s16(alsa.capture());
        return zevo::test::audio::first_sound(samples, 256) >= 0;
      },
      20s))
      << "no sound reached the ALSA file PCM";

  EXPECT_EQ(favouriteRows(home.path(), "soundcloud", "1001"), 0);
  const auto geometry = runTool({"xdotool", "getwindowgeometry", "--shell", window}, x.display());
  ASSERT_TRUE(geometry);
  auto field = [&](const std::string& key) {
    const auto at = geometry->find(key + "=");
    return at == std::string::npos ? 0 : std::atoi(geometry->c_str() + at + key.size() + 1);
  };
  ASSERT_GT(heartX(field("WIDTH")), 0);
  ASSERT_TRUE(clickAt(heartX(field("WIDTH")), field("HEIGHT") - kHeartFromBottom));
  EXPECT_TRUE(waitFor([&] { return favouriteRows(home.path(), "soundcloud", "1001") == 1; }, 10s))
      << "the player bar's heart did not add the playing track";

  zevo::test::quit_over_mpris(app, kMprisName);
  g_object_unref(session);
}

}  // namespace
}  // namespace zevo::ui::test
