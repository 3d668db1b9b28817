/*
 * Connects notification clicks and sign-in state to the running shell. A click goes to the
 * feedback opener first, then to the current shell's router, or is kept until init() brings a
 * router. The timer, user changes and app resumes all lead to pollIfSignedIn(), which checks the
 * sign-in state at that moment. Optional dependencies are tested before use.
 */
#include "ui/base/notification_center.h"

#include <ctime>

#include "toolkit/async/lifecycle.h"
#include "toolkit/plugins/app_dirs.h"
#include "toolkit/plugins/private_file.h"
#include "ui/base/memory_profile.h"

namespace zevo::ui {

namespace {
// Not owned: nothing here deletes it, so the installer keeps the object alive while it is
// installed.
NotificationCenter* gCenter = nullptr;
}

NotificationCenter* NotificationCenter::installed() {
  return gCenter;
}
void NotificationCenter::install(NotificationCenter* center) {
  gCenter = center;
}

void NotificationCenter::notePendingLaunchPayload(std::string payload) {
  pendingLaunch_ = std::move(payload);
}

void NotificationCenter::routeClick(const std::string& payload) {
  if (payload.empty()) return;
  if (openFeedbackPayload(payload, deps_.feedback)) return;
  if (shellRouter_) {
    shellRouter_(payload);
  } else {
    // Holds one payload; a later click replaces an earlier one still waiting.
    pendingLaunch_ = payload;
  }
}

void NotificationCenter::pollIfSignedIn() {
  if (!deps_.poll || !deps_.signedIn || !deps_.signedIn()) return;
  // The lambda captures nothing and takes the object as a parameter: parameters are copied into
  // the coroutine frame, while captures would die with the temporary closure at the first
  // suspension.
  tasks_.spawn([](NotificationCenter* self) -> kit::Task<void> {
    try {
      co_await self->deps_.poll(true);
    } catch (...) {
    }
  }(this));
}

kit::Subscription NotificationCenter::attachShell(
    std::function<void(const std::string&)> shellRouter) {
  init(std::move(shellRouter));
  // Shell A attaches as generation 1, then B as 2; when A's subscription ends, 1 no longer equals
  // 2 and B's router stays. The callback uses this object, so the centre must outlive the
  // subscription.
  return kit::Subscription([this, generation = shellGeneration_] {
    if (generation == shellGeneration_) shellRouter_ = nullptr;
  });
}

kit::Subscription initNotifications(std::function<void(const std::string&)> shellRouter) {
  auto* center = NotificationCenter::installed();
  if (!center) return {};
  try {
    return center->attachShell(std::move(shellRouter));
  } catch (...) {
    return {};
  }
}

void NotificationCenter::init(std::function<void(const std::string&)> shellRouter) {
  ++shellGeneration_;
  shellRouter_ = std::move(shellRouter);
  // Runs after the router is set so the payload can reach it. The slot is emptied before routing,
  // so if the given router is empty routeClick() can store the payload again without it being
  // wiped.
  if (auto launch = std::exchange(pendingLaunch_, std::nullopt)) routeClick(*launch);
  if (isTestBinding()) return;

  if (deps_.onCurrentUserChanged) {
    userSub_ = deps_.onCurrentUserChanged([this] {
      if (deps_.signedIn && deps_.signedIn()) {
        pollIfSignedIn();
      } else if (deps_.setUnreadCount) {
        deps_.setUnreadCount(0);
      }
    });
  }
  if (deps_.initPlugin) {
    try {
      deps_.initPlugin([this](const std::string& payload) { routeClick(payload); });
    } catch (...) {
      // Without the desktop service: no clickable notifications, the rest runs.
    }
  }
  if (deps_.startSelfUpdater) {
    try {
      deps_.startSelfUpdater();
    } catch (...) {
    }
  }
  pollTimer_.cancel();
  pollTimer_ =
      kit::Timer::periodic(kNotificationPollPeriod, [this](std::int64_t) { pollIfSignedIn(); });
  pollIfSignedIn();
  lifecycleSub_ = kit::Lifecycle::instance().observe([this](kit::AppLifecycleState s) {
    if (s == kit::AppLifecycleState::resumed) pollIfSignedIn();
  });
}

void NotificationCenter::show(const kit::DesktopNotification& n) {
  if (!deps_.showNotification) throw std::runtime_error("no desktop notifications");
  deps_.showNotification(n);
}

void NotificationCenter::showUpdateReadyNotification(const std::string& version,
                                                     bool readyToRestart) {
  if (!deps_.showNotification) return;
  try {
    deps_.showNotification(updateReadyNotification(version, readyToRestart));
  } catch (...) {
  }
}

std::function<kit::Task<void>(bool foreground)>& notificationPoller() {
  static auto* poller = new std::function<kit::Task<void>(bool)>();
  return *poller;
}

std::filesystem::path backgroundTaskMarkerPath() {
  return kit::AppDirs::cache() / "wm_execute_task_marker";
}

// The poll function is held by reference, so it must live until the task finishes. The result is
// true even when the marker or the poll fails.
kit::Task<bool> runBackgroundTask(const std::function<kit::Task<void>(bool)>& poll) {
  try {
    const auto path = backgroundTaskMarkerPath();
    kit::AppDirs::ensure_private(path.parent_path());
    std::time_t t = std::time(nullptr);
    char stamp[64] = {};
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    kit::write_private_file(path, std::string("executeTask called ") + stamp);
  } catch (...) {
  }
  if (poll) {
    try {
      co_await poll(false);
    } catch (...) {
    }
  }
  co_return true;
}

}  // namespace zevo::ui
