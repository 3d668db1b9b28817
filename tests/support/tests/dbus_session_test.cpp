/*
 * Checks that a DbusSession provides a working bus, points DBUS_SESSION_BUS_ADDRESS at it, and
 * undoes both when it goes out of scope. The tests put sessions in inner blocks and look at the
 * environment and at process ids after the block ends. Processes are probed with signal 0, which
 * delivers nothing and fails once the pid no longer exists.
 */
#include "tests/support/dbus_session.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>

namespace zevo::test {
namespace {

// Names on the bus at `address`, through a real GDBus connection.
std::vector<std::string> bus_names(const std::string& address) {
  GError* err = nullptr;
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &err);
  // A failed connection throws, whereas a failed ListNames call below gives an empty list.
  if (!c) {
    std::string msg = err->message;
    g_error_free(err);
    throw std::runtime_error(msg);
  }
  GVariant* reply = g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "ListNames", nullptr,
                                                G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &err);
  std::vector<std::string> names;
  if (reply) {
    GVariantIter* it = nullptr;
    const char* name = nullptr;
    // The iterator's strings are borrowed from the reply, so they are copied into `names` before
    // it is released.
    g_variant_get(reply, "(as)", &it);
    while (g_variant_iter_next(it, "&s", &name)) names.emplace_back(name);
    g_variant_iter_free(it);
    g_variant_unref(reply);
  } else {
    g_error_free(err);
  }
  g_object_unref(c);
  return names;
}

TEST(DbusSession, PrivateBusForTheTestsLifetime) {
  // A known outer value, so the end of the test can tell a restored variable from one merely
  // unset.
  EnvGuard before("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/outer");
  pid_t pid;
  {
    DbusSession bus;
    pid = bus.pid();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(bus.address().starts_with("unix:")) << bus.address();
    EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    auto names = bus_names(bus.address());
    EXPECT_NE(std::find(names.begin(), names.end(), "org.freedesktop.DBus"), names.end());
  }
  EXPECT_STREQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), "unix:path=/nonexistent/outer");
  EXPECT_NE(kill(pid, 0), 0);  // the daemon is gone (and reaped)
}

TEST(DbusSession, TwoSessionsAreSeparate) {
  DbusSession a;
  DbusSession b;
  EXPECT_NE(a.address(), b.address());
  // The session created last owns the variable.
  EXPECT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), b.address());
}

TEST(DbusSession, HelpersEndWithTheSession) {
  pid_t helper;
  {
    DbusSession bus;
    helper = bus.spawn({"sleep", "30"});
    EXPECT_EQ(kill(helper, 0), 0);
  }
  EXPECT_NE(kill(helper, 0), 0);
}

}  // namespace
}  // namespace zevo::test
