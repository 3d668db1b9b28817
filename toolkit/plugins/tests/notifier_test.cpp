// Desktop notifications seen by a notification server of our own on the
// private session bus.
#include "toolkit/plugins/desktop_notifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <vector>

#include "toolkit/async/main_context.h"
#include "toolkit/plugins/plugin_error.h"
#include "toolkit/plugins/tests/bus_environment.h"
#include "toolkit/plugins/tests/fake_service.h"

namespace zevo::kit {
namespace {

constexpr const char* kXml = R"(<node><interface name="org.freedesktop.Notifications">
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  <method name="Notify"><arg type="s"/><arg type="u"/><arg type="s"/><arg type="s"/><arg type="s"/>
    <arg type="as"/><arg type="a{sv}"/><arg type="i"/><arg type="u" direction="out"/></method>
  <method name="CloseNotification"><arg type="u"/></method>
  <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
    <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
  <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
</interface></node>)";

struct Notified {
  std::string summary, body;
  std::vector<std::string> actions;
  guint32 replaces = 0;
};

class NotificationServer {
 public:
  NotificationServer()
      : service_(test::BusEnvironment::bus().address(), "org.freedesktop.Notifications",
                 "/org/freedesktop/Notifications", kXml,
                 [this](const std::string& m, GVariant* p) { return answer(m, p); }) {}

  void set_caps(std::vector<std::string> caps) {
    std::lock_guard lock(mutex_);
    caps_ = std::move(caps);
  }
  std::vector<Notified> notified() {
    std::lock_guard lock(mutex_);
    return notified_;
  }
  guint32 last_id() const { return next_id_ - 1; }
  void click(guint32 id) { service_.emit("ActionInvoked", g_variant_new("(us)", id, "default")); }

 private:
  GVariant* answer(const std::string& method, GVariant* params) {
    std::lock_guard lock(mutex_);
    if (method == "GetCapabilities") {
      GVariantBuilder b;
      g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
      for (auto& c : caps_) g_variant_builder_add(&b, "s", c.c_str());
      return g_variant_new("(as)", &b);
    }
    if (method == "GetServerInformation") return g_variant_new("(ssss)", "fake", "zevo", "1", "1.2");
    if (method == "Notify") {
      const gchar *app, *icon, *summary, *body;
      guint32 replaces;
      GVariantIter* actions;
      GVariant* hints;
      gint32 timeout;
      g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions, &hints,
                    &timeout);
      Notified n{summary, body, {}, replaces};
      const gchar* a;
      while (g_variant_iter_next(actions, "&s", &a)) n.actions.emplace_back(a);
      g_variant_iter_free(actions);
      g_variant_unref(hints);
      notified_.push_back(n);
      return g_variant_new("(u)", replaces ? replaces : next_id_++);
    }
    if (method == "CloseNotification") return g_variant_new("()");
    return nullptr;
  }

  std::mutex mutex_;
  std::vector<std::string> caps_{"body", "body-markup", "actions"};
  std::vector<Notified> notified_;
  std::atomic<guint32> next_id_{41};
  test::FakeService service_;
};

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
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (clicks.empty() && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(main_context(), FALSE);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0], (std::pair<int, std::string>{900002, "update"}));
}

TEST(DesktopNotifierTest, SameIdReplacesAndPlainServersGetTheBodyAsIs) {
  NotificationServer server;
  server.set_caps({"body"});
  DesktopNotifier notifier;
  notifier.show({.id = 7, .title = "a", .body = "1 < 2"});
  notifier.show({.id = 7, .title = "b", .body = "2 > 1"});
  auto sent = server.notified();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, "1 < 2");
  EXPECT_TRUE(sent[0].actions.empty());
  EXPECT_EQ(sent[1].replaces, server.last_id()) << "the second show replaces the first";
  EXPECT_EQ(sent[1].summary, "b");
}

TEST(DesktopNotifierTest, NoServerIsAFailure) {
  DesktopNotifier notifier;
  EXPECT_THROW(notifier.show({.id = 1, .title = "x", .body = "y"}), PluginError);
}

}  // namespace
}  // namespace zevo::kit
