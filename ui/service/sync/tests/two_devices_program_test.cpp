// Two real zevo_music processes on one private X server, each with its own
// HOME and session bus, signed in as one user (two sessions) against one
// fake service over https and wss: a favourite added with the player
// bar's heart on one device, which is killed with SIGKILL in the middle of
// the pass that would push it, is kept and pushed after a restart and
// reaches the other device through the realtime relay and a sync pass;
// signing out of the other device with its account page's "Выйти" wipes
// only that device's data.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/components/audio/tests/audio_test_support.h"
#include "tests/support/dbus_session.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_x.h"
#include "tests/support/program_run.h"
#include "tests/support/program_session.h"
#include "tests/support/program_store.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_server.h"
#include "tests/support/window_shot.h"
#include "ui/shell/search/tests/saved_soundcloud.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using zevo::test::run_tool;

constexpr const char* kMprisName = "org.mpris.MediaPlayer2.RedaDarur";
// Places in the 1280 × 820 window: the search field and its first quick
// result, the player bar's heart, the sidebar's account card.
constexpr int kFieldX = 540, kFieldY = 68;
constexpr int kFirstResultY = 102 + 8 + 2 * 48 + 9 + 30;
constexpr int kHeartX = 322, kHeartY = 773;
constexpr int kAccountCardX = 125, kAccountCardY = 690;
// The fills of the account page's "Выйти" (its red over the card) and of
// the sign-out dialog's confirming "Выйти" (the theme's error colour).
constexpr std::uint32_t kSignOutFill = 0x2f252a, kConfirmFill = 0xffb4ab;

using zevo::test::program_query;
using zevo::test::pump_until;

fs::path shotsDir() {
  return zevo::test::test_shots_dir("two_devices");
}

// Favourites with the SoundCloud id 1001 in the device's library.
int favourites(const fs::path& home) {
  auto n = program_query(home, "SELECT count(*) FROM favorites WHERE external_id = '1001'");
  return n && !n->empty() ? std::stoi(*n) : -1;
}

std::optional<std::string> dirtyFlag(const fs::path& home) {
  return program_query(home, "SELECT value FROM settings WHERE key = 'sync_dirty_v1'");
}

struct Device {
  fs::path home;
  std::string token;
  std::string display;
  std::unique_ptr<zevo::test::DbusSession> bus;
  GSubprocess* app = nullptr;
  unsigned long window = 0;

  ::testing::AssertionResult start() {
    bus = std::make_unique<zevo::test::DbusSession>();
    app = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, display, home,
                                            home / "program.log");
    if (!app) return ::testing::AssertionFailure() << "the program did not start";
    const std::string pid = g_subprocess_get_identifier(app);
    if (!pump_until(
            [&] {
              auto found = run_tool({"xdotool", "search", "--onlyvisible", "--pid", pid}, display);
              if (!found || found->empty()) return false;
              window = std::stoul(found->substr(0, found->find('\n')));
              return true;
            },
            30s))
      return ::testing::AssertionFailure() << "no window";
    return ::testing::AssertionSuccess();
  }
  // Both windows share the screen: the one acted on is raised first.
  bool raise() {
    return run_tool({"xdotool", "windowraise", std::to_string(window)}, display).has_value();
  }
  bool clickAt(int x, int y) {
    // The pointer rests first, so the view under it is hovered when the
    // button goes down.
    if (!raise()) return false;
    std::this_thread::sleep_for(150ms);
    if (!run_tool({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                   std::to_string(y)},
                  display))
      return false;
    std::this_thread::sleep_for(250ms);
    return run_tool({"xdotool", "click", "1"}, display).has_value();
  }
  bool type(const std::string& text) {
    return run_tool({"xdotool", "type", "--delay", "50", text}, display).has_value();
  }
  std::optional<std::string> mpris(const char* property) {
    GDBusConnection* c = g_dbus_connection_new_for_address_sync(
        bus->address().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!c) return std::nullopt;
    auto out = zevo::test::mpris_player_property(c, kMprisName, property);
    g_object_unref(c);
    return out;
  }
  // Quit over the device's own MPRIS2 object, as the tray would.
  void quit() {
    if (!app) return;
    if (GDBusConnection* c = g_dbus_connection_new_for_address_sync(
            bus->address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr)) {
      GVariant* r = g_dbus_connection_call_sync(c, kMprisName, "/org/mpris/MediaPlayer2",
                                                "org.mpris.MediaPlayer2", "Quit", nullptr, nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
      if (r) g_variant_unref(r);
      g_object_unref(c);
    }
    end();
  }
  void kill() {
    if (!app) return;
    g_subprocess_send_signal(app, SIGKILL);
    end();
  }
  void end() {
    bool exited = false;
    g_subprocess_wait_async(
        app, nullptr,
        [](GObject*, GAsyncResult*, gpointer done) { *static_cast<bool*>(done) = true; }, &exited);
    if (!pump_until([&] { return exited; }, 15s)) g_subprocess_force_exit(app);
    pump_until([&] { return exited; }, 5s);
    g_object_unref(app);
    app = nullptr;
    bus.reset();
  }
  ~Device() {
    if (app) kill();
  }
};

// GET /api/sync requests made with this token so far.
std::size_t passes(zevo::test::FakeService& svc, const std::string& token) {
  std::size_t n = 0;
  for (const auto& r : svc.requests())
    if (r.method == "GET" && r.path == "/api/sync" &&
        r.header("Authorization") == "Bearer " + token)
      ++n;
  return n;
}

TEST(TwoDevices, AFavouriteTravelsSurvivesAKillAndASignOutStaysLocal) {
  if (!zevo::test::tools_present({"Xvfb", "xdotool", "ffmpeg"}))
    GTEST_SKIP() << "needs Xvfb, xdotool and ffmpeg";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::Screen screen(x.display());
  zevo::test::TempDir homeA, homeB;
  zevo::test::audio::AlsaCapture alsa(homeA.path());
  zevo::test::TestServer outside;
  ASSERT_TRUE(serveSavedSoundCloud(outside, homeA.path()));
  auto providers = providersAt(outside);

  zevo::test::FakeService svc(zevo::test::TestServer::Options{.tls = true});
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-a", 7, "seven");
  data.add_user("tok-b", 7, "seven");
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::EnvGuard ca("ZEVO_TEST_CA_FILE", svc.ca_file().string());
  ASSERT_EQ(svc.base_url().rfind("https://", 0), 0u);
  Device a{homeA.path(), "tok-a", x.display()}, b{homeB.path(), "tok-b", x.display()};
  zevo::test::write_program_session(a.home, a.token, 7, "seven");
  zevo::test::write_program_session(b.home, b.token, 7, "seven");
  auto shot = [&](Device& d, const std::string& name) {
    d.raise();
    std::this_thread::sleep_for(150ms);
    screen.grab(d.window).writePng(shotsDir() / (name + ".png"));
  };

  // Both devices come up signed in: a socket each and a first pass each.
  ASSERT_TRUE(a.start());
  ASSERT_TRUE(b.start());
  ASSERT_TRUE(pump_until([&] { return data.ws_connections() == 2; }, 60s)) << "no realtime sockets";
  ASSERT_TRUE(
      pump_until([&] { return passes(svc, "tok-a") >= 1 && passes(svc, "tok-b") >= 1; }, 30s))
      << "no start-up passes";
  for (const auto& r : svc.requests()) {
    if (!r.websocket) continue;
    EXPECT_EQ(r.header("Authorization").value_or("").rfind("Bearer tok-", 0), 0u);
  }

  // Device A plays a track from the quick results.
  ASSERT_TRUE(a.clickAt(kFieldX, kFieldY));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(a.type("night"));
  ASSERT_TRUE(pump_until(
      [&] {
        for (const auto& r : outside.requests())
          if (r.path == "/search/tracks" && r.query_param("q") == "night") return true;
        return false;
      },
      15s));
  std::this_thread::sleep_for(1500ms);
  shot(a, "09_a_results");
  ASSERT_TRUE(a.clickAt(kFieldX, kFirstResultY));
  ASSERT_TRUE(pump_until([&] { return a.mpris("PlaybackStatus") == "Playing"; }, 30s))
      << "device A did not play" << [&] {
           shot(a, "09_a_not_playing");
           return "";
         }();
  std::this_thread::sleep_for(1s);
  shot(a, "10_a_playing");

  // The heart, while the service is slow: A is killed in the middle of the
  // pass that would push the favourite.
  data.slow_down(8000ms);
  const std::size_t before = passes(svc, "tok-a");
  ASSERT_TRUE(a.clickAt(kHeartX, kHeartY));
  ASSERT_TRUE(pump_until([&] { return favourites(a.home) == 1; }, 15s))
      << "the heart added nothing";
  shot(a, "11_a_liked");
  EXPECT_TRUE(pump_until([&] { return dirtyFlag(a.home) == "1"; }, 15s));
  ASSERT_TRUE(pump_until([&] { return passes(svc, "tok-a") > before; }, 30s)) << "no pass";
  a.kill();
  data.slow_down(0ms);
  auto doc = data.doc(7, "favorites");
  EXPECT_TRUE(!doc || doc->value.find("1001") == std::string::npos) << "pushed before the kill";
  EXPECT_EQ(dirtyFlag(a.home), "1");
  EXPECT_EQ(favourites(a.home), 1);
  EXPECT_EQ(favourites(b.home), 0);

  // Restarted, A pushes the change; the relay makes B pull it.
  ASSERT_TRUE(a.start());
  ASSERT_TRUE(pump_until(
      [&] {
        auto d = data.doc(7, "favorites");
        return d && d->value.find("1001") != std::string::npos;
      },
      60s))
      << "device A never pushed its favourite";
  EXPECT_TRUE(pump_until([&] { return favourites(b.home) == 1; }, 30s))
      << "device B did not take the favourite";
  EXPECT_TRUE(pump_until([&] { return dirtyFlag(a.home) == "0"; }, 30s));

  // B signs out from its account page: only B's local data goes.
  ASSERT_TRUE(pump_until([&] { return data.ws_connections() == 2; }, 30s));
  ASSERT_TRUE(b.clickAt(kAccountCardX, kAccountCardY));
  std::optional<zevo::test::Shot::Box> signOut;
  ASSERT_TRUE(pump_until(
      [&] {
        b.raise();
        signOut = screen.grab(b.window).findInRows(kSignOutFill, 0, 420, 3, 200);
        return signOut.has_value();
      },
      20s))
      << "no \"Выйти\" on B's account page";
  shot(b, "20_b_account");
  ASSERT_TRUE(b.clickAt(signOut->centreX(), signOut->centreY()));
  // The dialog's confirming "Выйти" is the one fill of its colour.
  std::optional<zevo::test::Shot::Box> confirm;
  ASSERT_TRUE(pump_until(
      [&] {
        std::this_thread::sleep_for(300ms);  // the dialog settles
        confirm = screen.grab(b.window).findInRows(kConfirmFill, 0, 820, 3, 200);
        return confirm.has_value();
      },
      20s))
      << "no confirmation dialog";
  shot(b, "21_b_confirm");
  ASSERT_TRUE(b.clickAt(confirm->centreX(), confirm->centreY()));
  EXPECT_TRUE(pump_until(
      [&] {
        for (const auto& r : svc.requests_to("POST", "/api/auth/logout"))
          if (r.header("Authorization") == "Bearer tok-b") return true;
        return false;
      },
      30s))
      << "B did not end its session on the service";
  EXPECT_TRUE(pump_until([&] { return favourites(b.home) == 0; }, 30s)) << "B kept the data";
  EXPECT_TRUE(pump_until([&] { return data.ws_connections() == 1; }, 30s)) << "B's socket stayed";
  EXPECT_EQ(favourites(a.home), 1);
  doc = data.doc(7, "favorites");
  ASSERT_TRUE(doc);
  EXPECT_NE(doc->value.find("1001"), std::string::npos);

  a.quit();
  b.quit();
}

}  // namespace
}  // namespace zevo::ui::test
