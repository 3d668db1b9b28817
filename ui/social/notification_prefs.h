#pragma once
// The user's notification settings on the service: which events notify,
// whether new versions are announced, and who may invite the user to listen
// together. Reading never fails (every field falls back to its default);
// the calls fail with ApiException. Main thread only.

#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

inline constexpr const char* kNotificationPrefsPath = "/api/notifications/prefs";
// The largest answer the social subsystem's own requests read.
inline constexpr std::size_t kSocialAnswerLimit = 1u << 20;

struct InviteExceptions {
  std::string mode = "disallow";   // "disallow" or "allow"
  std::vector<long long> userIds;  // each >= 1, no duplicates, as received

  static InviteExceptions fromJson(const Json& v);
  Json toJson() const;
  bool operator==(const InviteExceptions&) const = default;
};

struct NotificationPrefs {
  bool friends = true;
  bool comments = true;
  bool commentLikes = true;
  bool playlistLikes = true;
  bool updates = true;
  bool lobbyInviteNotify = true;
  std::string lobbyInvitePrivacy = "friends";  // "friends", "exceptions" or "nobody"
  InviteExceptions lobbyInviteExceptions;

  static NotificationPrefs fromJson(const Json& v);
  static NotificationPrefs defaults() { return {}; }
  Json toJson() const;
  // One of the five switchable flags by its JSON key; null when the key is
  // none of them.
  bool* flag(const std::string& key);
  bool operator==(const NotificationPrefs&) const = default;
};

// GET of the preferences with the session's bearer token, no redirect
// followed and at most kSocialAnswerLimit read, 15 s. Fails with
// ApiException on any answer but 200 ("http_<status>") and on a body that
// is not a JSON object, so that nobody saves defaults over the real
// settings; "network" when the service cannot be reached.
kit::Task<NotificationPrefs> fetchNotificationPrefs(ApiClient& api);
// PUT of `body` (10 s, no cache); the answer object.
kit::Task<Json> putNotificationPrefs(ApiClient& api, Json body);
// One key and its new value; the answer read as the whole record.
kit::Task<NotificationPrefs> putNotificationPrefsPatch(ApiClient& api, std::string key, bool value);
// The whole record; the answer read back.
kit::Task<NotificationPrefs> saveNotificationPrefs(ApiClient& api, const NotificationPrefs& prefs);

}  // namespace zevo::ui
