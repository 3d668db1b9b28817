// The desktop portal asked for ahead of GtkApplication's start-up, only
// where GTK would ask for it: on a bus where no session manager owns its
// name. A monitor on the test's own bus sees what the host asked the bus.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/plain_bus.h"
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
    auto socket = session_bus_socket(session.address().c_str(), nullptr);
    ASSERT_TRUE(socket) << session.address();
    auto host = PlainBus::connect(*socket, std::chrono::seconds(5));
    ASSERT_TRUE(host);
    // The test bus has no services to start: the answer is an error, and
    // the call returns all the same.
    ask_for_desktop_portal(*host);
    const std::vector<std::string> calls = monitor.callsBefore(manager);
    if (c.asked) {
      EXPECT_EQ(calls,
                std::vector<std::string>{"StartServiceByName org.freedesktop.portal.Desktop"});
    } else {
      EXPECT_TRUE(calls.empty()) << calls.front();
    }
    g_object_unref(manager);
  }
}

TEST(PlainBus, FindsTheSessionBusSocketAsGLibReadsTheAddress) {
  // One runtime folder with a bus socket in it, one without.
  zevo::test::TempDir withBus, withoutBus;
  const std::string busPath = (withBus / "bus").string();
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(busPath.size(), sizeof(addr.sun_path));
  std::memcpy(addr.sun_path, busPath.c_str(), busPath.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const struct {
    const char* address;
    bool runtimeBus;  // the runtime folder has a bus socket
    std::optional<BusSocket> expected;
  } cases[] = {
      {"unix:path=/run/user/1000/bus", false, BusSocket{"/run/user/1000/bus", false}},
      {"unix:abstract=/tmp/dbus-AbC,guid=0123", false, BusSocket{"/tmp/dbus-AbC", true}},
      {"unix:path=/tmp/with%20space%2cand", false, BusSocket{"/tmp/with space,and", false}},
      {"tcp:host=localhost,port=1;unix:path=/b", false, BusSocket{"/b", false}},
      {"tcp:host=localhost,port=1", true, std::nullopt},
      {"autolaunch:", true, std::nullopt},
      {"unix:path=/bad%2", false, std::nullopt},
      {"unix:guid=1", false, std::nullopt},
      {"unix:runtime=yes", true, BusSocket{busPath, false}},
      {"unix:runtime=yes", false, std::nullopt},
      {"", true, BusSocket{busPath, false}},
      {"", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.address) + (c.runtimeBus ? " (bus in the runtime folder)" : ""));
    const auto got = session_bus_socket(
        c.address, (c.runtimeBus ? withBus.path() : withoutBus.path()).c_str());
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_EQ(got->path, c.expected->path);
      EXPECT_EQ(got->abstract, c.expected->abstract);
    }
  }
  close(listener);
}

TEST(PlainBus, AsksTheRealBusAndReadsItsAnswers) {
  zevo::test::DbusSession session;
  GDBusConnection* other = connect(session.address());
  GVariant* r = callBus(other, "RequestName", g_variant_new("(su)", "com.example.Owned", 4u));
  ASSERT_NE(r, nullptr);
  g_variant_unref(r);
  auto socket = session_bus_socket(session.address().c_str(), nullptr);
  ASSERT_TRUE(socket);
  auto bus = PlainBus::connect(*socket, std::chrono::seconds(5));
  ASSERT_TRUE(bus);
  EXPECT_EQ(bus->name_has_owner("com.example.Owned", std::chrono::seconds(5)), true);
  EXPECT_EQ(bus->name_has_owner("com.example.Nobody", std::chrono::seconds(5)), false);
  auto unknown = bus->call_bus("NoSuchMethod", {}, std::chrono::seconds(5));
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(unknown->error);
  auto start = bus->call_bus("StartServiceByName", {std::string("com.example.None"), 0u},
                             std::chrono::seconds(5));
  ASSERT_TRUE(start);
  EXPECT_TRUE(start->error) << "the test bus has no services";
  g_object_unref(other);
}

TEST(PlainBus, NothingWhereNoBusListens) {
  zevo::test::TempDir dir;
  EXPECT_FALSE(PlainBus::connect({(dir / "none").string(), false}, std::chrono::seconds(1)));
  EXPECT_FALSE(PlainBus::connect({std::string(200, 'x'), false}, std::chrono::seconds(1)));
}

TEST(PlainBus, ReadsOnlyWellFormedMessages) {
  auto call = bus_method_call(7, "NameHasOwner", {std::string("a.b"), 3u});
  const auto length = bus_message_length(call.data());
  ASSERT_TRUE(length);
  EXPECT_EQ(*length, call.size());
  const auto head = read_bus_message_head(call);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->type, 1);
  EXPECT_EQ(head->reply_serial, 0u);
  // The body: "a.b" as a string, then 3 as a uint32.
  ASSERT_EQ(head->body_length, 12u);
  EXPECT_EQ(call[head->body_offset], 3);
  EXPECT_EQ(std::string(call.begin() + long(head->body_offset) + 4,
                        call.begin() + long(head->body_offset) + 7),
            "a.b");
  EXPECT_EQ(call[head->body_offset + 8], 3);

  auto truncated = call;
  truncated.pop_back();
  EXPECT_FALSE(read_bus_message_head(truncated));
  auto wrongEndian = call;
  wrongEndian[0] = 'x';
  EXPECT_FALSE(bus_message_length(wrongEndian.data()));
  auto huge = call;
  huge[7] = 0x7f;  // a body of about 2 GB
  EXPECT_FALSE(bus_message_length(huge.data()));
  auto badField = call;
  badField[17] = 9;  // a signature length running past the fields
  EXPECT_FALSE(read_bus_message_head(badField));
}

}  // namespace
}  // namespace zevo::host
