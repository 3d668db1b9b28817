#pragma once
// A private D-Bus session bus for one test: starts `dbus-daemon --session`
// listening in its own temp folder, sets DBUS_SESSION_BUS_ADDRESS for the
// object's lifetime (the old value comes back after), and ends the daemon
// when destroyed. The environment is process-wide: make one per test, on the
// test's main thread, before starting anything that reads the variable.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace zevo::test {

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
