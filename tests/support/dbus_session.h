#pragma once
// A private D-Bus session bus for one test: starts a dbus-daemon listening in
// its own temp folder, sets DBUS_SESSION_BUS_ADDRESS for the object's
// lifetime (the old value comes back after), and ends the daemon when
// destroyed. The environment is process-wide: make one per test, on the
// test's main thread, before starting anything that reads the variable.
//
// The bus starts no service by itself: its configuration names no service
// folders, so nothing the test does not start itself (a document portal, the
// gvfs monitors) runs on it with the real user's home.

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zevo::test {

// A dbus-daemon for a session bus listening in `dir`: with a HOME, XDG
// folders and XDG_RUNTIME_DIR of its own there, its log in dir/bus.log, in
// a process group of its own (what it starts goes with it) and ending with
// the process that started it. Throws std::runtime_error when it gives no
// address within a few seconds.
struct BusDaemon {
  pid_t pid = -1;
  std::string address;
};
BusDaemon start_bus_daemon(const std::filesystem::path& dir);
// Ends the daemon and every process of its group, and reaps the daemon.
void stop_bus_daemon(pid_t pid);

class DbusSession {
 public:
  // Throws std::runtime_error when the daemon can't start or gives no
  // address within a few seconds.
  DbusSession();
  ~DbusSession();
  DbusSession(const DbusSession&) = delete;
  DbusSession& operator=(const DbusSession&) = delete;

  const std::string& address() const { return address_; }
  pid_t pid() const { return pid_; }

  // Starts a helper process on this bus (argv[0] looked up in PATH) and ends
  // it (SIGTERM, then SIGKILL) when the session ends; returns its pid.
  pid_t spawn(const std::vector<std::string>& argv);

 private:
  TempDir dir_;
  std::string address_;
  pid_t pid_ = -1;
  std::vector<pid_t> helpers_;
  std::unique_ptr<EnvGuard> env_;
};

// Sends SIGTERM, waits up to a second, then SIGKILL; reaps the child.
void stop_child(pid_t pid);

}  // namespace zevo::test
