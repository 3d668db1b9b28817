#include "toolkit/plugins/desktop_notifier.h"

#include <libnotify/notify.h>

#include <algorithm>

#include "toolkit/async/gobject_ref.h"
#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {

struct DesktopNotifier::Shown {
  DesktopNotifier* owner;
  int id;
  std::string payload;
  GRef<NotifyNotification> notification;
};

DesktopNotifier::DesktopNotifier(std::string app_name) : app_name_(std::move(app_name)) {}

DesktopNotifier::~DesktopNotifier() {
  for (auto& [id, s] : shown_) g_signal_handlers_disconnect_by_data(s->notification.get(), s.get());
}

std::string DesktopNotifier::body_for(const std::string& body, bool server_takes_markup) {
  if (!server_takes_markup) return body;
  gchar* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
  std::string out(escaped);
  g_free(escaped);
  return out;
}

std::vector<std::string> DesktopNotifier::server_capabilities() const {
  std::vector<std::string> caps;
  if (!notify_is_initted() && !notify_init(app_name_.c_str())) return caps;
  GList* list = notify_get_server_caps();
  for (GList* l = list; l; l = l->next) caps.emplace_back(static_cast<const char*>(l->data));
  g_list_free_full(list, g_free);
  return caps;
}

void DesktopNotifier::show(const DesktopNotification& n) {
  if (!notify_is_initted() && !notify_init(app_name_.c_str()))
    throw PluginError("notifications: cannot initialise libnotify");
  auto caps = server_capabilities();
  auto has = [&](const char* c) { return std::find(caps.begin(), caps.end(), c) != caps.end(); };
  const std::string body = body_for(n.body, has("body-markup"));

  auto it = shown_.find(n.id);
  if (it == shown_.end()) {
    auto s = std::make_unique<Shown>();
    s->owner = this;
    s->id = n.id;
    s->notification = GRef<NotifyNotification>::adopt(
        notify_notification_new(n.title.c_str(), body.c_str(), nullptr));
    it = shown_.emplace(n.id, std::move(s)).first;
  } else {
    // Same id: libnotify reuses the server's id, so the old one is replaced.
    notify_notification_update(it->second->notification.get(), n.title.c_str(), body.c_str(), nullptr);
  }
  Shown* s = it->second.get();
  s->payload = n.payload;
  notify_notification_clear_actions(s->notification.get());
  if (has("actions"))
    notify_notification_add_action(s->notification.get(), "default", "Open notification",
                                   reinterpret_cast<NotifyActionCallback>(on_action), s, nullptr);
  GErrorOwner err;
  if (notify_notification_show(s->notification.get(), err.out())) return;
  // libnotify keeps talking to the server it met first; after a restart of
  // the notification daemon that name is gone. Start over once.
  notify_uninit();
  if (!notify_init(app_name_.c_str())) throw PluginError("notifications: " + err.message());
  GErrorOwner again;
  if (!notify_notification_show(s->notification.get(), again.out()))
    throw PluginError("notifications: " + again.message());
}

void DesktopNotifier::close(int id) {
  auto it = shown_.find(id);
  if (it == shown_.end()) return;
  GErrorOwner err;
  notify_notification_close(it->second->notification.get(), err.out());
  g_signal_handlers_disconnect_by_data(it->second->notification.get(), it->second.get());
  shown_.erase(it);
}

void DesktopNotifier::on_action(NotifyNotification*, char*, void* data) {
  auto* s = static_cast<Shown*>(data);
  try {
    if (s->owner->on_click_) s->owner->on_click_(s->id, s->payload);
  } catch (const std::exception& e) {
    g_warning("notifications: click handler threw: %s", e.what());
  } catch (...) {
    g_warning("notifications: click handler threw");
  }
}

}  // namespace zevo::kit
