#pragma once
// A private D-Bus session bus for one test process, with no activatable
// services, and optionally a gnome-keyring secret service on it. The bus
// address goes into DBUS_SESSION_BUS_ADDRESS before any GLib code asks for
// the session bus (GLib keeps the first session connection for the process).

#include <gio/gio.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace zevo::kit::test {

class PrivateBus {
 public:
  struct Options {
    bool keyring = false;  // start gnome-keyring-daemon with an unlocked login keyring
  };
  explicit PrivateBus(Options options);
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }
  const std::filesystem::path& home() const { return home_; }
  // Waits (iterating nothing) until `name` has an owner on the bus.
  bool wait_for_name(const std::string& name, int timeout_ms) const;

 private:
  zevo::test::TempDir dir_;
  std::filesystem::path home_;
  std::string address_;
  pid_t bus_pid_ = -1;
  pid_t keyring_pid_ = -1;
};

}  // namespace zevo::kit::test
