/*
 * Gives a test process its own home, runtime folder and session bus, all kept under one temporary
 * directory. The constructor works in a fixed order: folders, then environment variables, then the
 * bus, then the keyring, because a spawned child inherits the environment as it is at that moment.
 * The destructor goes the other way and stops the keyring before the bus it is connected to.
 */
#include "toolkit/plugins/tests/private_bus.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/dbus_session.h"

namespace zevo::kit::test {
namespace {

// Looks args[0] up in PATH and returns the child's pid, which stop() must later wait on because
// GLib is told not to reap it. A null in_fd or out_fd means no pipe for that stream; a descriptor
// that is handed back belongs to the caller.
pid_t spawn(const std::vector<std::string>& args, int* in_fd, int* out_fd) {
  std::vector<char*> argv;
  // argv only borrows the strings in args, so args has to outlive the spawn call.
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  GPid pid = 0;
  GError* err = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr,
                                static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD),
                                // The daemons go with the test, even when it crashes.
                                [](gpointer) { ::prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, &pid, in_fd, out_fd, nullptr, &err)) {
    std::string m = err->message;
    g_error_free(err);
    throw std::runtime_error("cannot start " + args[0] + ": " + m);
  }
  return pid;
}

void stop(pid_t pid) {
  // A daemon that was never started has pid -1, and kill(-1) would signal every process this user
  // may signal, while kill(0) would hit the test's own process group.
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  // Waiting after the signal collects the child, so no zombie is left and the daemon has gone when
  // stop() returns.
  int status = 0;
  ::waitpid(pid, &status, 0);
}

}  // namespace

PrivateBus::PrivateBus(Options options) {
  home_ = dir_ / "home";
  std::filesystem::create_directories(home_);
  auto runtime = dir_ / "run";
  std::filesystem::create_directories(runtime);
  // The XDG rules want the runtime folder open to its owner only.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ::setenv("HOME", home_.c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home_ / ".local/share").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home_ / ".config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home_ / ".cache").c_str(), 1);

  zevo::test::BusDaemon daemon = zevo::test::start_bus_daemon(dir_.path());
  bus_pid_ = daemon.pid;
  address_ = std::move(daemon.address);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);

  if (options.keyring) {
    int in = -1;
    keyring_pid_ = spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, &in, nullptr);
    // --unlock reads the login keyring's password from standard input.
    const char pw[] = "test-password";
    (void)!::write(in, pw, sizeof pw - 1);
    ::close(in);
    // The daemon claims its name some time after it starts, so a test that ran at once could find
    // no secret service.
    if (!wait_for_name("org.freedesktop.secrets", 10000))
      throw std::runtime_error("gnome-keyring-daemon did not come up");
  }
}

PrivateBus::~PrivateBus() {
  stop(keyring_pid_);
  zevo::test::stop_bus_daemon(bus_pid_);
}

bool PrivateBus::wait_for_name(const std::string& name, int timeout_ms) const {
  GError* err = nullptr;
  // A connection of its own, not GLib's shared session one, so polling leaves the process-wide
  // connection alone.
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  if (!c) {
    g_clear_error(&err);
    return false;
  }
  bool found = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!found && std::chrono::steady_clock::now() < deadline) {
    // A failed call returns null and counts as "not owned yet". Each call may take up to a second,
    // so the wait can run past timeout_ms by about that much.
    GVariant* r = g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name.c_str()),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (r) {
      gboolean has = FALSE;
      g_variant_get(r, "(b)", &has);
      g_variant_unref(r);
      found = has;
    }
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  g_object_unref(c);
  return found;
}

}  // namespace zevo::kit::test
