#pragma once
// Desktop notifications through the freedesktop notification service
// (libnotify over the session bus).
//
// Each notification carries the program's own integer id: showing an id
// again replaces that notification. When the server takes markup, the body
// is escaped so that it shows as written. When it takes actions, a default
// action "Open notification" is attached; activating it calls the click
// callback with the notification's id and payload. Main thread only.
//
// libnotify is opened by the first notification (or capability query), not
// with the UI: nothing before the first frame notifies.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/async/opened_library.h"

typedef struct _NotifyNotification NotifyNotification;

namespace zevo::kit {

// The libnotify functions the notifier calls (desktop_notifier.cpp).
struct NotifyFunctions;
using NotifyLibrary = OpenedLibrary<NotifyFunctions>;

// Opens `soname` and binds every function the notifier calls.
NotifyLibrary open_notify_library(const char* soname);
// The library named at build time, opened once on first use; a failure is
// logged once.
const NotifyLibrary& notify_library();

struct DesktopNotification {
  int id = 0;
  std::string title;
  std::string body;
  std::string payload;  // handed back on click; may be empty
};

class DesktopNotifier {
 public:
  using OnClick = std::function<void(int id, const std::string& payload)>;

  // `app_name` is what the server shows as the sender; `library` null:
  // notify_library().
  explicit DesktopNotifier(std::string app_name = "Zevo Music",
                           const NotifyLibrary* library = nullptr);
  ~DesktopNotifier();
  DesktopNotifier(const DesktopNotifier&) = delete;
  DesktopNotifier& operator=(const DesktopNotifier&) = delete;

  // Throws PluginError when libnotify is unavailable or the service cannot
  // be reached or refuses.
  void show(const DesktopNotification& n);
  void close(int id);
  void set_on_click(OnClick fn) { on_click_ = std::move(fn); }

  // What the server says it supports ("body-markup", "actions", ...); none
  // without libnotify.
  std::vector<std::string> server_capabilities() const;

  // The body as sent: escaped for markup servers.
  static std::string body_for(const std::string& body, bool server_takes_markup);

 private:
  struct Shown;
  static void on_action(NotifyNotification*, char* action, void* data);

  // Throws PluginError when unavailable.
  const NotifyFunctions& functions() const;

  std::string app_name_;
  const NotifyLibrary* library_;
  OnClick on_click_;
  std::map<int, std::unique_ptr<Shown>> shown_;
};

}  // namespace zevo::kit
