/*
 * Plays the notification server by answering bus calls in answer(), which runs on the service's
 * thread and shares caps_ and shown_ with the test through mutex_. A Notify call is unpacked into
 * a Shown record and gets its id back; the test then looks the record up and passes that id to
 * click(), which sends the signal a program waits for.
 */
#include "tests/support/fake_notifications.h"

namespace zevo::test {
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

}  // namespace

FakeNotifications::FakeNotifications(const std::string& bus_address)
    : service_(bus_address, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", kXml,
               [this](const std::string& m, GVariant* p) { return answer(m, p); }) {}

void FakeNotifications::set_caps(std::vector<std::string> caps) {
  std::lock_guard lock(mutex_);
  caps_ = std::move(caps);
}

std::vector<FakeNotifications::Shown> FakeNotifications::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

std::optional<FakeNotifications::Shown> FakeNotifications::find(const std::string& summary) const {
  std::lock_guard lock(mutex_);
  // Searched from the newest back, because a replaced notification keeps its old record and may
  // have the same summary.
  for (auto it = shown_.rbegin(); it != shown_.rend(); ++it)
    if (it->summary == summary) return *it;
  return std::nullopt;
}

void FakeNotifications::click(guint32 id) {
  // The id is sent as given, without a look at shown_.
  service_.emit("ActionInvoked", g_variant_new("(us)", id, "default"));
}

GVariant* FakeNotifications::answer(const std::string& method, GVariant* params) {
  std::lock_guard lock(mutex_);
  if (method == "GetCapabilities") {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    for (const std::string& c : caps_) g_variant_builder_add(&b, "s", c.c_str());
    // g_variant_new ends the builder and takes its contents, so it needs no clearing afterwards.
    return g_variant_new("(as)", &b);
  }
  if (method == "GetServerInformation") return g_variant_new("(ssss)", "fake", "zevo", "1", "1.2");
  if (method == "Notify") {
    const gchar *app, *icon, *summary, *body;
    guint32 replaces;
    GVariantIter* actions;
    GVariant* hints;
    gint32 timeout;
    // The "&s" strings point into params and are not freed; the actions iterator and the hints
    // belong to this method and are released below.
    g_variant_get(params, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions,
                  &hints, &timeout);
    Shown n{summary, body, {}, replaces, 0};
    const gchar* a;
    while (g_variant_iter_next(actions, "&s", &a)) n.actions.emplace_back(a);
    g_variant_iter_free(actions);
    g_variant_unref(hints);
    // A replacement keeps the id it names and uses up no number. The first plain Notify gets 41; a
    // second with replaces 41 also gets 41, and the next plain one gets 42.
    n.id = replaces ? replaces : next_id_++;
    shown_.push_back(n);
    return g_variant_new("(u)", n.id);
  }
  // Closing is acknowledged only: the record stays in shown_ and no NotificationClosed signal is
  // sent.
  if (method == "CloseNotification") return g_variant_new("()");
  return nullptr;
}

}  // namespace zevo::test
