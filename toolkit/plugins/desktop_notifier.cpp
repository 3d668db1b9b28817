/*
 * Shows, replaces and closes desktop notifications through a table of libnotify functions bound at
 * run time. The map shown_ holds one entry per program id, and show() either creates that entry or
 * updates it, then attaches the click action and sends. A click comes back through on_action,
 * which finds the notifier, id and payload in the entry. A library that failed to open makes
 * show() throw but only leaves the capability list empty.
 */
#include "toolkit/plugins/desktop_notifier.h"

// Types only: every call goes through NotifyFunctions.
#include <libnotify/notify.h>

#include <algorithm>

#include "toolkit/async/gobject_ref.h"
#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {

// Each pointer takes its type from the libnotify header through decltype, which does not link
// against the library. A function added here must also be bound in open_notify_library, or it
// stays null.
struct NotifyFunctions {
  decltype(&notify_init) init = nullptr;
  decltype(&notify_uninit) uninit = nullptr;
  decltype(&notify_is_initted) is_initted = nullptr;
  decltype(&notify_get_server_caps) get_server_caps = nullptr;
  decltype(&notify_notification_new) notification_new = nullptr;
  decltype(&notify_notification_update) notification_update = nullptr;
  decltype(&notify_notification_clear_actions) notification_clear_actions = nullptr;
  decltype(&notify_notification_add_action) notification_add_action = nullptr;
  decltype(&notify_notification_show) notification_show = nullptr;
  decltype(&notify_notification_close) notification_close = nullptr;
};

NotifyLibrary open_notify_library(const char* soname) {
  return open_library<NotifyFunctions>(soname, [](auto& bind, NotifyFunctions& f) {
    bind(f.init, "notify_init");
    bind(f.uninit, "notify_uninit");
    bind(f.is_initted, "notify_is_initted");
    bind(f.get_server_caps, "notify_get_server_caps");
    bind(f.notification_new, "notify_notification_new");
    bind(f.notification_update, "notify_notification_update");
    bind(f.notification_clear_actions, "notify_notification_clear_actions");
    bind(f.notification_add_action, "notify_notification_add_action");
    bind(f.notification_show, "notify_notification_show");
    bind(f.notification_close, "notify_notification_close");
  });
}

const NotifyLibrary& notify_library() {
  // The static is initialised once, so later calls get the same result, a failed opening included.
  static const NotifyLibrary* library =
      process_library(open_notify_library(ZEVO_NOTIFY_SONAME), "notifications");
  return *library;
}

// Held by unique_ptr so that its address stays the same while the map changes: libnotify keeps
// that address as the action's user data.
struct DesktopNotifier::Shown {
  DesktopNotifier* owner;
  int id;
  std::string payload;
  GRef<NotifyNotification> notification;
};

DesktopNotifier::DesktopNotifier(std::string app_name, const NotifyLibrary* library)
    : app_name_(std::move(app_name)), library_(library) {}

DesktopNotifier::~DesktopNotifier() {
  for (auto& [id, s] : shown_) g_signal_handlers_disconnect_by_data(s->notification.get(), s.get());
}

std::string DesktopNotifier::body_for(const std::string& body, bool server_takes_markup) {
  // A server without markup would show the entities literally, so it gets the body unchanged; for
  // the others, characters such as the ampersand in "R&B" are escaped.
  if (!server_takes_markup) return body;
  gchar* escaped = g_markup_escape_text(body.c_str(), static_cast<gssize>(body.size()));
  std::string out(escaped);
  g_free(escaped);
  return out;
}

const NotifyFunctions& DesktopNotifier::functions() const {
  const NotifyLibrary& l = library_ ? *library_ : notify_library();
  if (!l.functions) throw PluginError("notifications: unavailable: " + l.failure);
  return *l.functions;
}

std::vector<std::string> DesktopNotifier::server_capabilities() const {
  std::vector<std::string> caps;
  const NotifyLibrary& l = library_ ? *library_ : notify_library();
  if (!l.functions) return caps;
  const NotifyFunctions& f = *l.functions;
  // A mere query may therefore be what initialises libnotify; if that fails, the list is empty and
  // nothing is thrown.
  if (!f.is_initted() && !f.init(app_name_.c_str())) return caps;
  GList* list = f.get_server_caps();
  for (GList* l = list; l; l = l->next) caps.emplace_back(static_cast<const char*>(l->data));
  g_list_free_full(list, g_free);
  return caps;
}

void DesktopNotifier::show(const DesktopNotification& n) {
  const NotifyFunctions& f = functions();
  if (!f.is_initted() && !f.init(app_name_.c_str()))
    throw PluginError("notifications: cannot initialise libnotify");
  // Asked again at each show, so the choices below follow the server's current answer. An empty
  // answer means an unescaped body and no click action.
  auto caps = server_capabilities();
  auto has = [&](const char* c) { return std::find(caps.begin(), caps.end(), c) != caps.end(); };
  const std::string body = body_for(n.body, has("body-markup"));

  auto it = shown_.find(n.id);
  if (it == shown_.end()) {
    auto s = std::make_unique<Shown>();
    s->owner = this;
    s->id = n.id;
    s->notification = GRef<NotifyNotification>::adopt(
        f.notification_new(n.title.c_str(), body.c_str(), nullptr));
    it = shown_.emplace(n.id, std::move(s)).first;
  } else {
    // Same id: libnotify reuses the server's id, so the old one is replaced.
    f.notification_update(it->second->notification.get(), n.title.c_str(), body.c_str(), nullptr);
  }
  Shown* s = it->second.get();
  // Updated on a repeated show as well, so a click reports the payload of the latest one.
  s->payload = n.payload;
  // A replaced notification still carries the action of its previous show; clearing first leaves
  // at most one, and none if the server no longer takes actions.
  f.notification_clear_actions(s->notification.get());
  if (has("actions"))
    f.notification_add_action(s->notification.get(), "default", "Open notification",
                                   reinterpret_cast<NotifyActionCallback>(on_action), s, nullptr);
  GErrorOwner err;
  if (f.notification_show(s->notification.get(), err.out())) return;
  // libnotify keeps talking to the server it met first; after a restart of
  // the notification daemon that name is gone. Start over once.
  f.uninit();
  // init gives no error of its own, so the message is that of the first failed show.
  if (!f.init(app_name_.c_str())) throw PluginError("notifications: " + err.message());
  GErrorOwner again;
  if (!f.notification_show(s->notification.get(), again.out()))
    throw PluginError("notifications: " + again.message());
}

void DesktopNotifier::close(int id) {
  auto it = shown_.find(id);
  // An id never shown, or already closed here, is ignored without opening the library.
  if (it == shown_.end()) return;
  GErrorOwner err;
  // Shown, so the library is there.
  functions().notification_close(it->second->notification.get(), err.out());
  g_signal_handlers_disconnect_by_data(it->second->notification.get(), it->second.get());
  shown_.erase(it);
}

void DesktopNotifier::on_action(NotifyNotification*, char*, void* data) {
  auto* s = static_cast<Shown*>(data);
  // Called from libnotify's C code, which an exception must not unwind through, so whatever the
  // click handler throws is logged and ends here.
  try {
    if (s->owner->on_click_) s->owner->on_click_(s->id, s->payload);
  } catch (const std::exception& e) {
    g_warning("notifications: click handler threw: %s", e.what());
  } catch (...) {
    g_warning("notifications: click handler threw");
  }
}

}  // namespace zevo::kit
