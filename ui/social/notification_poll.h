#pragma once
// The poll of the service's notifications: the items newer than the last one
// handled become desktop notifications (and, inside the running app, snack
// bars); the shell's unread counter follows the answer; a new version of the
// app is announced once. The position lives in secure storage, so the poll
// keeps no state of its own between runs beyond serialising itself: one
// poll at a time, a trigger meanwhile runs one more poll after it, and the
// stored position never goes back. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/net/http_client.h"
#include "toolkit/plugins/desktop_notifier.h"
#include "ui/social/notification_prefs.h"

namespace zevo::ui {

inline constexpr const char* kNotifLastIdKey = "notif_last_id_v1";
inline constexpr const char* kNotifUpdateSeenKey = "notif_update_seen_v1";
inline constexpr int kUpdateNoticeId = 900001;

// The desktop notification one item gives; none for a kind that shows
// nothing. `english` picks the English texts of the support replies.
std::optional<kit::DesktopNotification> notificationForItem(const Json& item, bool english);
// The notification id of an item id: its remainder by 100000, 0 to 99999.
int notificationIdOf(long long itemId);
// The snack text of a shown item: the title, then ": " and a non-blank body.
std::string notificationSnackText(const kit::DesktopNotification& n);

struct PollFlags {
  bool inApp = false;  // inside the running app: snack bars, automatic update download
  bool quiet = false;  // no desktop notification for the items
};

class NotificationPoller {
 public:
  struct Deps {
    std::string baseUrl;  // none: no poll
    std::shared_ptr<kit::net::HttpClient> http;
    // Secure storage: the session token and the two marks.
    std::function<kit::Task<std::optional<std::string>>(std::string key)> readSecure;
    std::function<kit::Task<void>(std::string key, std::string value)> writeSecure;
    std::function<void(int)> setUnreadCount;
    // Throws when it cannot show; the walk goes on.
    std::function<void(const kit::DesktopNotification&)> show;
    // The in-app snack bar; empty or answering false while the root view
    // is not mounted.
    std::function<bool(const std::string& text)> snack;
    std::function<bool()> english;
    // The update check: the installed build's code, whether the updater
    // may download by itself, and its start.
    std::function<long long()> installedVersionCode;
    std::function<bool()> autoUpdateEnabled;
    std::function<void()> startAutoUpdate;
    bool runsFromAppImage = false;
  };

  explicit NotificationPoller(Deps deps) : deps_(std::move(deps)) {}

  // Never fails. While a poll runs, a call only asks for one more run after
  // it (with the flags of the latest call) and completes at once.
  kit::Task<void> poll(PollFlags flags);
  bool running() const { return running_; }

 private:
  kit::Task<void> runOnce(PollFlags flags);
  kit::Task<void> checkUpdate(const std::string& token, PollFlags flags);
  Deps deps_;
  bool running_ = false;
  std::optional<PollFlags> rerun_;
};

// The process-wide poller over the service client's address and session
// store, the installed notification centre and the root view's notices.
NotificationPoller& programNotificationPoller();

}  // namespace zevo::ui
