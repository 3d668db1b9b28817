// A test's own session bus starts nothing by itself and lives in the test's
// folder: services a desktop has (a document portal mounting on ~/.cache/doc,
// the gvfs monitors) are never started on it with the real home, and the
// daemon goes when its test does.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include "tests/support/dbus_session.h"
#include "tests/support/temp_dir.h"

namespace zevo::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the environment the process was started with, as NUL-separated entries. Each is split at
// its first '=', so "A=b=c" gives A the value "b=c". An unreadable file gives an empty map, on
// which the callers' at() throws and fails the test.
std::map<std::string, std::string> environment_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  std::map<std::string, std::string> env;
  std::string kv;
  while (std::getline(in, kv, '\0'))
    if (auto eq = kv.find('='); eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
  return env;
}

TEST(BusIsolation, ATestsBusActivatesNoService) {
  // A service the standard session folders would offer: in the test's own
  // XDG_DATA_HOME, where a session bus looks first.
  TempDir data;
  // Exists only if the probe service's command ran.
  const fs::path started = data / "started";
  fs::create_directories(data / "dbus-1/services");
  write_file(
      data / "dbus-1/services/org.zevo.Probe.service",
      "[D-BUS Service]\nName=org.zevo.Probe\nExec=/bin/sh -c 'touch " + started.string() + "'\n");
  // Set before the bus starts, so a daemon that took its service folders from the test's
  // environment would find the probe.
  EnvGuard xdg("XDG_DATA_HOME", data.path().string());
  DbusSession bus;
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_NE(c, nullptr);
  for (const char* name :
       {"org.zevo.Probe", "org.freedesktop.portal.Documents", "org.freedesktop.portal.Desktop",
        "org.gtk.vfs.Daemon", "org.gtk.vfs.UDisks2VolumeMonitor", "org.freedesktop.secrets"}) {
    GError* error = nullptr;
    GVariant* r = g_dbus_connection_call_sync(
        c, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "StartServiceByName", g_variant_new("(su)", name, 0u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    EXPECT_EQ(r, nullptr) << name << " was started";
    if (r) g_variant_unref(r);
    // The error must be "service unknown": a timeout or a service that started and failed would
    // also leave `r` null, but would mean the bus had tried.
    EXPECT_TRUE(error && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN))
        << name << ": " << (error ? error->message : "no error");
    g_clear_error(&error);
  }
  g_object_unref(c);
  // Needed besides the replies, because `touch` never claims the bus name: a probe that was
  // started would still end in an error, but would leave this file.
  EXPECT_FALSE(fs::exists(started));
}

TEST(BusIsolation, TheDaemonHasAHomeOfItsOwnAndAProcessGroupOfItsOwn) {
  DbusSession bus;
  const auto env = environment_of(bus.pid());
  const fs::path home = env.at("HOME");
  const char* test_home = std::getenv("HOME");
  EXPECT_NE(home, fs::path(test_home ? test_home : ""));
  // The trailing slash keeps a sibling folder that merely begins with the same name from passing.
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
    EXPECT_TRUE(env.at(var).starts_with(home.string() + "/")) << var << "=" << env.at(var);
  const fs::path runtime = env.at("XDG_RUNTIME_DIR");
  EXPECT_EQ(runtime.parent_path(), home.parent_path());
  EXPECT_EQ(fs::status(runtime).permissions(), fs::perms::owner_all);
  // A process whose group id equals its own pid leads that group, so signals sent to the test's
  // group do not reach it.
  EXPECT_EQ(getpgid(bus.pid()), bus.pid());
}

// SIGKILL runs no destructors, so ~DbusSession cannot be what ends the daemon here. A forked child
// owns the session and passes the daemon's pid back through a pipe.
TEST(BusIsolation, TheDaemonEndsWhenItsTestIsKilled) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t test = fork();
  if (test == 0) {
    close(fds[0]);
    DbusSession bus;
    const pid_t daemon = bus.pid();
    (void)!write(fds[1], &daemon, sizeof daemon);
    pause();
    _exit(0);
  }
  // With the parent's own write end left open, the read below could not see end of file if the
  // child died before writing.
  close(fds[1]);
  pid_t daemon = -1;
  ASSERT_EQ(read(fds[0], &daemon, sizeof daemon), ssize_t(sizeof daemon));
  close(fds[0]);
  ASSERT_GT(daemon, 0);
  kill(test, SIGKILL);
  waitpid(test, nullptr, 0);
  bool ended = false;
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       !ended && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms)) {
    std::ifstream stat("/proc/" + std::to_string(daemon) + "/stat");
    std::string line;
    // No stat line means the process is gone; state Z means it has ended and only waits to be
    // reaped. The state follows the last ')', since the name in parentheses may itself contain
    // one: "123 (dbus-daemon) Z" yields "Z".
    ended = !std::getline(stat, line) || line.substr(line.rfind(')') + 2, 1) == "Z";
  }
  EXPECT_TRUE(ended) << "dbus-daemon " << daemon << " outlived its test";
}

}  // namespace
}  // namespace zevo::test
