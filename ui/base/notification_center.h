#pragma once
// The notification set-up of the main shell: click routing, the 20-second
// poll while signed in, the poll on return to the foreground and on user
// changes, the desktop notification plugin, and the background-task entry.
// Main thread only.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/base/notification_payloads.h"

namespace zevo::ui {

inline constexpr kit::Duration kNotificationPollPeriod = std::chrono::seconds(20);

class NotificationCenter {
 public:
  struct Deps {
    std::function<bool()> signedIn;  // the service client holds a bearer token
    std::function<kit::Subscription(std::function<void()>)> onCurrentUserChanged;
    // pollNotifications; `foreground` also shows in-app messages.
    std::function<kit::Task<void>(bool foreground)> poll;
    std::function<void(int)> setUnreadCount;
    // Sets the notification plugin up with the click callback; throws when
    // the desktop service is unavailable.
    std::function<void(std::function<void(const std::string& payload)>)> initPlugin;
    std::function<void()> startSelfUpdater;
    // Shows one desktop notification; throws when it cannot.
    std::function<void(const kit::DesktopNotification&)> showNotification;
    FeedbackOpener feedback;
  };

  explicit NotificationCenter(Deps deps) : deps_(std::move(deps)) {}

  // The process-wide centre; null until the program installs one.
  static NotificationCenter* installed();
  static void install(NotificationCenter* center);

  // Called by each new main shell with its payload router. A second call
  // replaces the timer and listeners instead of adding more.
  void init(std::function<void(const std::string&)> shellRouter);
  // init(), for a shell that may go away first: ending the subscription
  // drops the router unless a newer shell replaced it. A click that comes
  // while no router is set waits for the next shell.
  [[nodiscard]] kit::Subscription attachShell(std::function<void(const std::string&)> shellRouter);
  // A click (or the launch payload): support payloads first, then the shell.
  void routeClick(const std::string& payload);
  // A payload the program was started from, run once by init().
  void notePendingLaunchPayload(std::string payload);
  bool pollTimerActive() const { return pollTimer_.active(); }
  // The self-updater's "update ready" hook; failures to show are ignored.
  void showUpdateReadyNotification(const std::string& version, bool readyToRestart);
  // One desktop notification whose click comes back through routeClick;
  // throws when it cannot be shown.
  void show(const kit::DesktopNotification& n);

 private:
  void pollIfSignedIn();
  Deps deps_;
  std::function<void(const std::string&)> shellRouter_;
  int shellGeneration_ = 0;
  std::optional<std::string> pendingLaunch_;
  kit::Timer pollTimer_;
  kit::Subscription userSub_;
  kit::Subscription lifecycleSub_;
  kit::TaskScope tasks_;
};

// The main shell's notification set-up (with MainShell's payload router):
// attaches the router to the installed centre; an empty subscription when
// none is installed. Never throws.
[[nodiscard]] kit::Subscription initNotifications(
    std::function<void(const std::string&)> shellRouter);

// The poller of the social subsystem (pollNotifications); empty until that
// subsystem installs it.
std::function<kit::Task<void>(bool foreground)>& notificationPoller();

// The marker of the last background start, in the private cache folder.
std::filesystem::path backgroundTaskMarkerPath();
// The background-task entry: writes the marker and runs one poll without
// in-app messages. Failures of the marker write are ignored.
kit::Task<bool> runBackgroundTask(const std::function<kit::Task<void>(bool)>& poll);

}  // namespace zevo::ui
