/*
 * Starts the daemon, exports its address over any inherited one, and keeps the pid by which the
 * destructor stops it.
 */
#include "host/tests/private_bus.h"

#include <glib.h>

#include "tests/support/dbus_session.h"

namespace zevo::host::test {

PrivateBus::PrivateBus() {
  zevo::test::BusDaemon daemon = zevo::test::start_bus_daemon(dir_.path());
  pid_ = daemon.pid;
  address_ = std::move(daemon.address);
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
}

PrivateBus::~PrivateBus() {
  zevo::test::stop_bus_daemon(pid_);
}

}  // namespace zevo::host::test
