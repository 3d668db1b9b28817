/*
 * Converts the notification settings between JSON and the typed record, and moves them to and from
 * the service. Decoding starts from the defaults and overwrites a field only when the value has a
 * usable type, so a damaged record still gives a complete one. Both typed saves go through the
 * same raw PUT and decode its answer, so the caller gets the state the service reports, not the
 * one it sent.
 */
#include "ui/social/notification_prefs.h"

#include <cmath>
#include <unordered_set>

#include "ui/social/social_http.h"

namespace zevo::ui {
namespace {

// True unless the value is exactly false.
bool flagOf(const Json& o, const char* key) {
  auto it = o.find(key);
  // A missing key, a null, the number 0 and the string "false" all count as true.
  return it == o.end() || !it->is_boolean() || it->get<bool>();
}

}  // namespace

InviteExceptions InviteExceptions::fromJson(const Json& v) {
  InviteExceptions e;
  if (!v.is_object()) return e;
  if (auto m = v.find("mode"); m != v.end() && m->is_string() && m->get<std::string>() == "allow")
    e.mode = "allow";
  auto ids = v.find("user_ids");
  if (ids == v.end() || !ids->is_array()) return e;
  std::unordered_set<long long> seen;
  for (const Json& id : *ids) {
    if (!id.is_number()) continue;
    const double d = id.get<double>();
    // The upper bound lies below the long long maximum of about 9.22e18, so the conversion below
    // cannot overflow.
    if (!std::isfinite(d) || d < 1 || d > 9.0e18) continue;
    // Integers are read directly because a double loses digits above 2^53; a fraction such as 7.9
    // becomes 7.
    const long long n = id.is_number_integer() ? id.get<long long>() : (long long)std::trunc(d);
    // The first occurrence wins and the order stays: [5, 2, 5.9] gives [5, 2].
    if (n < 1 || !seen.insert(n).second) continue;
    e.userIds.push_back(n);
  }
  return e;
}

Json InviteExceptions::toJson() const {
  return Json{{"mode", mode}, {"user_ids", userIds}};
}

NotificationPrefs NotificationPrefs::fromJson(const Json& v) {
  NotificationPrefs p;
  if (!v.is_object()) return p;
  p.friends = flagOf(v, "friends");
  p.comments = flagOf(v, "comments");
  p.commentLikes = flagOf(v, "comment_likes");
  p.playlistLikes = flagOf(v, "playlist_likes");
  p.updates = flagOf(v, "updates");
  p.lobbyInviteNotify = flagOf(v, "lobby_invite_notify");
  if (auto it = v.find("lobby_invite_privacy"); it != v.end() && it->is_string()) {
    const std::string s = it->get<std::string>();
    // An unknown value leaves the default "friends" in place.
    if (s == "friends" || s == "exceptions" || s == "nobody") p.lobbyInvitePrivacy = s;
  }
  if (auto it = v.find("lobby_invite_exceptions"); it != v.end())
    p.lobbyInviteExceptions = InviteExceptions::fromJson(*it);
  return p;
}

Json NotificationPrefs::toJson() const {
  Json j = Json::object();
  j["friends"] = friends;
  j["comments"] = comments;
  j["comment_likes"] = commentLikes;
  j["playlist_likes"] = playlistLikes;
  j["updates"] = updates;
  j["lobby_invite_notify"] = lobbyInviteNotify;
  j["lobby_invite_privacy"] = lobbyInvitePrivacy;
  j["lobby_invite_exceptions"] = lobbyInviteExceptions.toJson();
  return j;
}

// The pointer leads into this record, so it must not outlive it. "updates" is serialised but has
// no entry here, so it gives null.
bool* NotificationPrefs::flag(const std::string& key) {
  if (key == "friends") return &friends;
  if (key == "comments") return &comments;
  if (key == "comment_likes") return &commentLikes;
  if (key == "playlist_likes") return &playlistLikes;
  if (key == "lobby_invite_notify") return &lobbyInviteNotify;
  return nullptr;
}

kit::Task<NotificationPrefs> fetchNotificationPrefs(ApiClient& api) {
  if (!api.isConfigured()) throw ApiException(kNotConfigured);
  SocialGet get;
  get.baseUrl = api.config().base_url;
  get.path = kNotificationPrefsPath;
  get.token = api.token();
  SocialAnswer answer = co_await socialGet(*socialHttpClient(), std::move(get));
  if (answer.status != 200) throw ApiException("http_" + std::to_string(answer.status));
  co_return NotificationPrefs::fromJson(answer.body);
}

kit::Task<Json> putNotificationPrefs(ApiClient& api, Json body) {
  ApiRequestOptions o;
  o.body = std::move(body);
  o.noCache = true;
  o.timeout = std::chrono::seconds(10);
  co_return co_await api.request("PUT", kNotificationPrefsPath, std::move(o));
}

kit::Task<NotificationPrefs> putNotificationPrefsPatch(ApiClient& api, std::string key,
                                                       bool value) {
  Json patch = Json::object();
  // The body holds just this key, for example {"comments": false}.
  patch[key] = value;
  Json answer = co_await putNotificationPrefs(api, std::move(patch));
  co_return NotificationPrefs::fromJson(answer);
}

kit::Task<NotificationPrefs> saveNotificationPrefs(ApiClient& api, const NotificationPrefs& prefs) {
  // Serialised before the first suspension, so the referenced record is not read after it.
  Json whole = prefs.toJson();
  Json answer = co_await putNotificationPrefs(api, std::move(whole));
  co_return NotificationPrefs::fromJson(answer);
}

}  // namespace zevo::ui
