#pragma once
// A D-Bus session bus of the test process's own: a dbus-daemon on a socket
// in a private temp dir, named in DBUS_SESSION_BUS_ADDRESS for this process
// and the programs it starts. Create it before anything touches the session
// bus (GIO caches its connection).

#include <sys/types.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace zevo::host::test {

class PrivateBus {
 public:
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  zevo::test::TempDir dir_;
  std::string address_;
  pid_t pid_ = -1;
};

}  // namespace zevo::host::test
