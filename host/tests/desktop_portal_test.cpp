// The desktop portal asked for ahead of GtkApplication's start-up, only
// where GTK would ask for it: on a bus where no session manager owns its
// name. A monitor on the test's own bus sees what the host asked the bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/process_setup.h"
#include "tests/support/dbus_session.h"

namespace zevo::host {
namespace {

GDBusConnection* connect(const std::string& address) {
  GError* error = nullptr;
  GDBusConnection* c = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  EXPECT_NE(c, nullptr) << (error ? error->message : "");
  g_clear_error(&error);
  return c;
}

GVariant* callBus(GDBusConnection* c, const char* method, GVariant* args) {
  return g_dbus_connection_call_sync(c, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                     "org.freedesktop.DBus", method, args, nullptr,
                                     G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
}

// Every call of the bus's StartServiceByName and GetId, in the order the bus
// passed them on.
class BusMonitor {
 public:
  explicit BusMonitor(const std::string& address) : c_(connect(address)) {
    g_dbus_connection_add_filter(c_, &BusMonitor::filter, this, nullptr);
    const char* rules[] = {"type='method_call',member='StartServiceByName'",
                           "type='method_call',member='GetId'", nullptr};
    GVariant* r = g_dbus_connection_call_sync(c_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
                                              g_variant_new("(^asu)", rules, 0u), nullptr,
                                              G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    EXPECT_NE(r, nullptr) << "the bus takes a monitor";
    if (r) g_variant_unref(r);
  }
  ~BusMonitor() { g_object_unref(c_); }

  // The calls seen up to a GetId `marker` made after them (the bus hands a
  // monitor its messages in order).
  std::vector<std::string> callsBefore(GDBusConnection* marker) {
    if (GVariant* r = callBus(marker, "GetId", nullptr)) g_variant_unref(r);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < seen_.size(); ++i)
          if (seen_[i] == "GetId") return {seen_.begin(), seen_.begin() + long(i)};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "the monitor never saw the marker";
    return {};
  }

 private:
  // On GDBus's worker thread. The calls shown are dropped here: a connection
  // left to answer a call would send, and the bus drops a monitor that sends.
  static GDBusMessage* filter(GDBusConnection*, GDBusMessage* m, gboolean incoming, gpointer self) {
    if (!incoming || g_dbus_message_get_message_type(m) != G_DBUS_MESSAGE_TYPE_METHOD_CALL)
      return m;
    auto* monitor = static_cast<BusMonitor*>(self);
    {
      std::string call = g_dbus_message_get_member(m) ? g_dbus_message_get_member(m) : "";
      GVariant* body = g_dbus_message_get_body(m);
      if (call == "StartServiceByName" && body && g_variant_n_children(body) > 0) {
        GVariant* name = g_variant_get_child_value(body, 0);
        if (g_variant_is_of_type(name, G_VARIANT_TYPE_STRING))
          call += std::string(" ") + g_variant_get_string(name, nullptr);
        g_variant_unref(name);
      }
      std::lock_guard lock(monitor->mutex_);
      monitor->seen_.push_back(call);
    }
    g_object_unref(m);
    return nullptr;
  }

  GDBusConnection* c_;
  std::mutex mutex_;
  std::vector<std::string> seen_;  // guarded by mutex_
};

TEST(DesktopPortal, AskedForOnlyWhereNoSessionManagerOwnsItsName) {
  const struct {
    const char* sessionManager;  // the name another client owns, if any
    bool asked;
  } cases[] = {
      {nullptr, true},
      {"org.gnome.SessionManager", false},
      {"org.xfce.SessionManager", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sessionManager ? c.sessionManager : "no session manager");
    zevo::test::DbusSession session;
    BusMonitor monitor(session.address());
    GDBusConnection* manager = connect(session.address());
    if (c.sessionManager) {
      GVariant* r = callBus(manager, "RequestName", g_variant_new("(su)", c.sessionManager, 4u));
      ASSERT_NE(r, nullptr);
      g_variant_unref(r);
    }
    GDBusConnection* host = connect(session.address());
    // The test bus has no services to start: the answer is an error, and
    // the call returns all the same.
    ask_for_desktop_portal(host);
    const std::vector<std::string> calls = monitor.callsBefore(host);
    if (c.asked) {
      EXPECT_EQ(calls,
                std::vector<std::string>{"StartServiceByName org.freedesktop.portal.Desktop"});
    } else {
      EXPECT_TRUE(calls.empty()) << calls.front();
    }
    g_object_unref(host);
    g_object_unref(manager);
  }
}

}  // namespace
}  // namespace zevo::host
