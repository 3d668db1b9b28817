// Two real zevo_music processes on one private X server, each with its own
// HOME and session bus, signed in as one user (two sessions) against one
// fake service: a favourite made on one device reaches the other through
// the realtime relay and a sync pass; a device killed with SIGKILL in the
// middle of a pass keeps its change and pushes it after a restart; the
// other device's sign-out (its session revoked) wipes only its own data.
// The favourite is written into the first device's library file while it
// is stopped, with the dirty flag the UI sets for a local change.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tests/support/dbus_session.h"
#include "tests/support/fake_user_data.h"
#include "tests/support/private_x.h"
#include "tests/support/temp_dir.h"

namespace zevo::ui::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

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

fs::path supportDir(const fs::path& home) {
  return home / "XDG_DATA_HOME" / "com.quorvan.zevo_music";
}

void writeSession(const fs::path& home, const std::string& token) {
  fs::create_directories(supportDir(home));
  const fs::path f = supportDir(home) / "zevo_session_fallback.json";
  std::ofstream(f) << R"({"zevo_session_v1":")" << token
                   << R"(","zevo_session_v1.user":"{\"id\":7,\"username\":\"seven\"}"})";
  fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

// One statement's first column on the device's library file; none when it
// cannot be read (yet).
std::optional<std::string> query(const fs::path& home, const std::string& sql) {
  sqlite3* db = nullptr;
  const std::string path = (supportDir(home) / "player.db").string();
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return std::nullopt;
  }
  sqlite3_busy_timeout(db, 2000);
  sqlite3_stmt* st = nullptr;
  std::optional<std::string> out;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(st, 0);
      out = text ? reinterpret_cast<const char*>(text) : "";
    } else if (rc == SQLITE_DONE) {
      out = "";
    }
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return out;
}

int favourites(const fs::path& home, const std::string& id) {
  auto n = query(home, "SELECT count(*) FROM favorites WHERE external_id = '" + id + "'");
  return n && !n->empty() ? std::stoi(*n) : -1;
}

struct Device {
  fs::path home;
  std::string token;
  std::unique_ptr<zevo::test::DbusSession> bus;
  GSubprocess* app = nullptr;

  bool start(const std::string& display) {
    bus = std::make_unique<zevo::test::DbusSession>();
    app = zevo::test::spawn_private_program(ZEVO_BIN_DIR "/zevo_music", {}, display, home);
    return app != nullptr;
  }
  bool exited() const { return app && g_subprocess_get_identifier(app) == nullptr; }
  // Quit over the device's own MPRIS2 object, as the tray would.
  void quit() {
    if (!app) return;
    if (GDBusConnection* c = g_dbus_connection_new_for_address_sync(
            bus->address().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr)) {
      GVariant* r = g_dbus_connection_call_sync(c, "org.mpris.MediaPlayer2.RedaDarur",
                                                "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2",
                                                "Quit", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                3000, nullptr, nullptr);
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
    if (!waitFor([&] { return exited; }, 15s)) g_subprocess_force_exit(app);
    waitFor([&] { return exited; }, 5s);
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
  if (!zevo::test::run_tool({"sh", "-c", "command -v Xvfb"}, "")) GTEST_SKIP() << "needs Xvfb";
  zevo::test::PrivateX x;
  ASSERT_FALSE(x.display().empty()) << "no private X server";
  zevo::test::FakeService svc;
  zevo::test::FakeUserData data(svc);
  data.add_user("tok-a", 7, "seven");
  data.add_user("tok-b", 7, "seven");
  zevo::test::EnvGuard service("ZEVO_SERVICE_URL", svc.base_url());
  zevo::test::TempDir homeA, homeB;
  Device a{homeA.path(), "tok-a"}, b{homeB.path(), "tok-b"};
  writeSession(a.home, a.token);
  writeSession(b.home, b.token);

  // Both devices come up signed in: a socket each and a first pass each.
  ASSERT_TRUE(a.start(x.display()));
  ASSERT_TRUE(b.start(x.display()));
  ASSERT_TRUE(waitFor([&] { return data.ws_connections() == 2; }, 60s)) << "no realtime sockets";
  ASSERT_TRUE(waitFor([&] { return passes(svc, "tok-a") >= 1 && passes(svc, "tok-b") >= 1; }, 30s))
      << "no start-up passes";

  // A local change on device A, made while it is stopped.
  a.quit();
  ASSERT_TRUE(query(a.home, "SELECT 1"));
  ASSERT_TRUE(query(
      a.home,
      "INSERT INTO favorites (id, provider_id, external_id, title, artist, duration_sec, added_at) "
      "VALUES ('f-shared', 'youtube', 'shared1', 'Shared Song', 'Artist', 200, "
      "'2026-12-27T10:00:00Z')"));
  ASSERT_TRUE(query(a.home,
                    "INSERT INTO settings (key, value) VALUES ('sync_dirty_v1', '1') "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value"));

  // Killed in the middle of its start-up pass: nothing reached the service.
  data.slow_down(5000ms);
  const std::size_t before = passes(svc, "tok-a");
  ASSERT_TRUE(a.start(x.display()));
  ASSERT_TRUE(waitFor([&] { return passes(svc, "tok-a") > before; }, 60s))
      << "no pass after restart";
  a.kill();
  data.slow_down(0ms);
  auto doc = data.doc(7, "favorites");
  EXPECT_TRUE(!doc || doc->value.find("shared1") == std::string::npos);
  EXPECT_EQ(query(a.home, "SELECT value FROM settings WHERE key = 'sync_dirty_v1'"), "1");
  EXPECT_EQ(favourites(a.home, "shared1"), 1);

  // Restarted, it pushes the change; the relay makes device B pull it.
  ASSERT_TRUE(a.start(x.display()));
  ASSERT_TRUE(waitFor(
      [&] {
        auto d = data.doc(7, "favorites");
        return d && d->value.find("shared1") != std::string::npos;
      },
      60s))
      << "device A never pushed its favourite";
  EXPECT_TRUE(waitFor([&] { return favourites(b.home, "shared1") == 1; }, 30s))
      << "device B did not take the favourite";
  EXPECT_TRUE(waitFor(
      [&] {
        return query(a.home, "SELECT value FROM settings WHERE key = 'sync_dirty_v1'") == "0";
      },
      30s));

  // Device B's session ends (revoked): only B's local data goes.
  ASSERT_TRUE(waitFor([&] { return data.ws_connections() == 2; }, 30s));
  data.remove_token("tok-b");
  data.ws_send(7, R"({"type":"resync"})");
  EXPECT_TRUE(waitFor([&] { return favourites(b.home, "shared1") == 0; }, 30s))
      << "B kept the data";
  EXPECT_TRUE(waitFor([&] { return data.ws_connections() == 1; }, 30s)) << "B's socket stayed";
  EXPECT_EQ(favourites(a.home, "shared1"), 1);
  doc = data.doc(7, "favorites");
  ASSERT_TRUE(doc);
  EXPECT_NE(doc->value.find("shared1"), std::string::npos);

  a.quit();
  b.quit();
}

}  // namespace
}  // namespace zevo::ui::test
