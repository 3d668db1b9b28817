// Desktop notifications seen by a notification server of our own on the
// private session bus.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "tests/support/fake_notifications.h"
#include "toolkit/async/main_context.h"
#include "toolkit/plugins/desktop_notifier.h"
#include "toolkit/plugins/plugin_error.h"
#include "toolkit/plugins/tests/bus_environment.h"

namespace zevo::kit {
namespace {

// The desktop's notification server on the tests' private session bus.
class NotificationServer : public zevo::test::FakeNotifications {
 public:
  NotificationServer() : FakeNotifications(test::BusEnvironment::bus().address()) {}
  std::vector<Shown> notified() const { return shown(); }
};

// Follows one notification both ways: show() sends it to the server, and the server's click comes
// back as the caller's own id and payload, not the server's id.
TEST(DesktopNotifierTest, EscapesTheBodyAddsTheDefaultActionAndRoutesTheClick) {
  NotificationServer server;
  DesktopNotifier notifier;
  std::vector<std::pair<int, std::string>> clicks;
  notifier.set_on_click([&](int id, const std::string& payload) { clicks.emplace_back(id, payload); });

  notifier.show({.id = 900002, .title = "Обновление готово", .body = "<b>Tom & Jerry</b>", .payload = "update"});
  auto sent = server.notified();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].summary, "Обновление готово");
  EXPECT_EQ(sent[0].body, "&lt;b&gt;Tom &amp; Jerry&lt;/b&gt;");
  EXPECT_EQ(sent[0].actions, (std::vector<std::string>{"default", "Open notification"}));

  server.click(server.last_id());
  // The click arrives over the bus and is dispatched only while the main context is iterated, so
  // the loop pumps it without blocking and gives up after five seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (clicks.empty() && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(main_context(), FALSE);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (std::pair<int, std::string>{900002, "update"}));
}

TEST(DesktopNotifierTest, SameIdReplacesAndPlainServersGetTheBodyAsIs) {
  NotificationServer server;
  // A server that offers only "body" has neither markup nor actions, so "1 < 2" must go out
  // unescaped and without the default action.
  server.set_caps({"body"});
  DesktopNotifier notifier;
  notifier.show({.id = 7, .title = "a", .body = "1 < 2"});
  notifier.show({.id = 7, .title = "b", .body = "2 > 1"});
  auto sent = server.notified();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, "1 < 2");
  EXPECT_TRUE(sent[0].actions.empty());
  // The id compared is the server's, read after both shows, so a replacement has to keep the id of
  // what it replaces.
  EXPECT_EQ(sent[1].replaces, server.last_id()) << "the second show replaces the first";
  EXPECT_EQ(sent[1].summary, "b");
}

// libnotify is opened by the first notification; one that is missing, or
// lacks a function the notifier calls, shows nothing: the show fails with
// the reason and the server hears nothing.
TEST(DesktopNotifierTest, WithoutLibnotifyNothingIsShown) {
  NotificationServer server;
  struct Case {
    const char* soname;
    std::string failure;
  } cases[] = {
      {"libzevo-no-such-notify.so.1", "cannot open libzevo-no-such-notify.so.1: "},
      {"libglib-2.0.so.0", "libglib-2.0.so.0 has no notify_init"},
  };
  // The first library can't be opened at all; the second opens but has no notify_init. Only the
  // start of the failure is compared, which leaves the loader's own wording open.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    const NotifyLibrary none = open_notify_library(c.soname);
    EXPECT_EQ(none.functions, nullptr);
    EXPECT_EQ(none.failure.substr(0, c.failure.size()), c.failure);
    // The notifier is given a pointer to none, which is declared first and so outlives it.
    DesktopNotifier notifier("Zevo Music", &none);
    try {
      notifier.show({.id = 3, .title = "x", .body = "y"});
      ADD_FAILURE() << "shown without libnotify";
    } catch (const PluginError& e) {
      EXPECT_EQ(e.what(), "notifications: unavailable: " + none.failure);
    }
    // After a failed show the other calls must still be harmless: no capabilities, and a close
    // that doesn't throw.
    EXPECT_TRUE(notifier.server_capabilities().empty());
    notifier.close(3);
  }
  EXPECT_TRUE(server.notified().empty());
  // A default notifier in the same process still works, so the failures above leave nothing behind
  // that affects it.
  DesktopNotifier notifier;
  notifier.show({.id = 4, .title = "x", .body = "y"});
  EXPECT_EQ(server.notified().size(), 1u) << "the process's own library";
}

// No server is created here, so the test depends on those of earlier tests having left the bus
// when their scope ended.
TEST(DesktopNotifierTest, NoServerIsAFailure) {
  DesktopNotifier notifier;
  EXPECT_THROW(notifier.show({.id = 1, .title = "x", .body = "y"}), PluginError);
}

}  // namespace
}  // namespace zevo::kit
