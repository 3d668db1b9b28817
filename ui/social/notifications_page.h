#pragma once
// The notifications tab: the latest notifications of the signed-in user,
// acted on in place (accept a friend request, join a room, open a
// playlist, a ticket or the other user's profile), and the five switches of
// the notification settings, each saved at once. Opening or loading the
// page marks everything read and clears the shell's unread counter; the
// realtime signal reloads it while shown. Overlapping loads: the newest
// request wins. Main thread only.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/user_summary.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

struct NotificationItem {
  std::string kind;
  UserSummary actor;
  std::string text;
  std::optional<std::string> ref;
  std::optional<std::chrono::system_clock::time_point> at;

  static NotificationItem fromJson(const Json& item);
};

// The answer's "items" in order, elements that are not objects skipped.
std::vector<NotificationItem> notificationItemsOf(const Json& answer);
// The row's subtitle before the time.
std::string notificationDescription(const NotificationItem& item);
// The row's title.
std::string notificationTitle(const NotificationItem& item);
// The ticket a support reply opens: the number after "ticket:", else none.
std::optional<long long> notificationTicket(const NotificationItem& item);

// GET /api/notifications?after=0 (15 s, no cache).
kit::Task<Json> getNotifications(ApiClient& api);
// POST /api/notifications/read with {"seen_id": id}, or {} without one.
kit::Task<Json> markNotificationsRead(ApiClient& api, std::optional<long long> seenId);

struct NotificationsPageDeps {
  ApiClient* api = nullptr;
  // Notifies on the socket's "hello", "resync" and "notify".
  const kit::Listenable* notificationsChanged = nullptr;
  kit::ValueNotifier<int>* unreadCount = nullptr;
  // Empty: the rows offer no such action.
  std::function<void(const std::string& code)> joinRoom;
  std::function<void(const std::string& handle)> openProfile;
  std::function<void(const std::string& code)> openSharedPlaylist;
  std::function<void(std::optional<long long> ticket)> openFeedback;
  // After an accepted request: drop cached profiles, raise their revision.
  std::function<void()> profilesChanged;
  bool loadOnOpen = true;
};

class NotificationsPage : public kit::StatefulView {
 public:
  explicit NotificationsPage(NotificationsPageDeps d) : deps(std::move(d)) {}
  NotificationsPageDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr notificationsPage(NotificationsPageDeps deps);

}  // namespace zevo::ui
