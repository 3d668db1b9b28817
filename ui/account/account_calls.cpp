/*
 * Each account change becomes one request through a shared helper, and some of the answers then
 * update the current user held by the API client. Calls that adopt a user note the client's
 * session generation before the first await and compare it afterwards, so a late answer cannot put
 * one session's user into another. A failed request leaves as an exception, except in sign-out,
 * which carries on to the local logout. Two process-wide hooks let other code plug in a token
 * source and a room-leaving step.
 */
#include "ui/account/account_calls.h"

#include "toolkit/async/combinators.h"
#include "ui/account/sign_in_calls.h"
#include "ui/base/settings_store.h"

namespace zevo::ui {
namespace {

Json orNull(const std::optional<std::string>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// Method, path and body are taken by value because the coroutine frame must own them across the
// await; `api` is only referenced and must outlive the task.
kit::Task<Json> send(ApiClient& api, std::string method, std::string path,
                     std::optional<OrderedJson> body = {}, bool noCache = false) {
  ApiRequestOptions o;
  o.body = std::move(body);
  o.noCache = noCache;
  co_return co_await api.request(std::move(method), std::move(path), std::move(o));
}

// The answer's user becomes the current one; without one the change was
// still made, so the user is asked for again.
kit::Task<void> adoptUser(ApiClient& api, const Json& answer, int generation) {
  auto user = answer.find("user");
  if (user != answer.end() && user->is_object()) {
    // If the session changed during the request, the answer's user is dropped.
    if (api.generation() == generation) api.setUser(*user);
    co_return;
  }
  // A failed refetch is swallowed: the change itself succeeded, so the caller must not see an
  // error.
  try {
    if (api.generation() == generation) (void)co_await refreshSessionUser(api);
  } catch (...) {
  }
}

}  // namespace

kit::Task<void> changePassword(ApiClient& api, std::optional<std::string> oldPassword,
                               std::string newPassword) {
  OrderedJson body{{"old_password", orNull(oldPassword)}, {"new_password", newPassword}};
  (void)co_await send(api, "POST", "/api/me/password", std::move(body));
}

kit::Task<void> startAccountDeletion(ApiClient& api) {
  (void)co_await send(api, "POST", "/api/me/delete/start");
}

kit::Task<void> deleteAccount(ApiClient& api, std::optional<std::string> code,
                              std::optional<std::string> password) {
  OrderedJson body{{"password", orNull(password)}, {"code", orNull(code)}};
  (void)co_await send(api, "POST", "/api/me/delete", std::move(body));
  // A refused deletion throws from the send above, so the session survives it.
  co_await api.logout();
}

kit::Task<void> logoutOnServer(ApiClient& api) {
  try {
    (void)co_await send(api, "POST", "/api/auth/logout");
  } catch (...) {
  }
  // Placed after the try block so that it runs whether or not the request succeeded.
  co_await api.logout();
}

kit::Task<void> unlinkLoginMethod(ApiClient& api, std::string provider) {
  const int generation = api.generation();
  Json answer = co_await send(api, "DELETE", "/api/me/link/" + encodeQueryComponent(provider));
  co_await adoptUser(api, answer, generation);
}

kit::Task<void> updateAccount(ApiClient& api, std::optional<std::string> displayName,
                              std::optional<std::string> username) {
  const int generation = api.generation();
  // Starting from an object makes the body {} rather than null when neither name is added.
  OrderedJson body = OrderedJson::object();
  if (displayName) body["display_name"] = *displayName;
  if (username) {
    std::string clean = normalizeUsername(*username);
    if (!clean.empty()) body["username"] = clean;
  }
  Json answer = co_await send(api, "PATCH", "/api/me", std::move(body));
  co_await adoptUser(api, answer, generation);
}

std::function<kit::Task<std::string>(ApiClient&)>& googleIdTokenSource() {
  // Allocated once and never deleted, so no destructor runs at exit while something may still use
  // it.
  static auto* source = new std::function<kit::Task<std::string>(ApiClient&)>();
  return *source;
}

kit::Task<std::string> obtainGoogleIdToken(ApiClient& api) {
  const auto& source = googleIdTokenSource();
  if (!source) throw GoogleSignInUnavailable();
  co_return co_await source(api);
}

kit::Task<void> linkGoogle(ApiClient& api) {
  // Read before the token is obtained, so a session change while the user picks an account also
  // counts.
  const int generation = api.generation();
  std::string token = co_await obtainGoogleIdToken(api);
  OrderedJson body{{"id_token", std::move(token)}};
  Json answer = co_await send(api, "POST", "/api/me/google", std::move(body));
  co_await adoptUser(api, answer, generation);
}

kit::Task<void> endDeviceSession(ApiClient& api, long long sessionId) {
  (void)co_await send(api, "DELETE", "/api/me/sessions/" + std::to_string(sessionId));
}

kit::Task<void> renameDeviceSession(ApiClient& api, long long sessionId, std::string name) {
  OrderedJson body{{"device", name}};
  (void)co_await send(api, "PATCH", "/api/me/sessions/" + std::to_string(sessionId),
                      std::move(body), true);
}

kit::Task<Json> setProfileThemeSource(ApiClient& api, long long sessionId) {
  OrderedJson body{{"session_id", sessionId}};
  co_return co_await send(api, "PUT", "/api/me/profile-theme-source", std::move(body));
}

kit::Task<Json> refreshSessionUser(ApiClient& api) {
  co_return co_await api.fetchMe(true);
}

kit::Task<FlushOutcome> flushSyncBeforeLogout(const SignOutDeps& deps) {
  if (!deps.api || !deps.api->token() || !deps.settings) co_return FlushOutcome::nothingToPush;
  // Captures `deps` by reference, so the caller must keep it alive until the whole task finishes.
  auto dirty = [&deps]() -> kit::Task<bool> {
    try {
      co_return (co_await deps.settings->get("sync_dirty_v1")).value_or("") == "1";
    } catch (...) {
      co_return false;  // unreadable: nothing is known to be unsynced
    }
  };
  const bool unsynced = co_await dirty();
  if (!unsynced) co_return FlushOutcome::nothingToPush;
  if (!deps.syncNow) co_return FlushOutcome::notPushed;
  try {
    co_await kit::timeout(deps.syncNow(), kSignOutFlushLimit);
  } catch (...) {
    co_return FlushOutcome::notPushed;
  }
  // The flag is read again because a pass can return normally with changes left: "1" before and
  // after gives notPushed, "1" then "0" gives pushed.
  co_return co_await dirty() ? FlushOutcome::notPushed : FlushOutcome::pushed;
}

std::function<void()> setLocalAvatar(ApiClient& api, std::optional<std::string> fileUri) {
  auto& current = api.currentUser();
  // Callers get a callable that does nothing, so they can invoke the result unchecked.
  if (!current.value()) return [] {};
  SessionUser previous = *current.value();
  nlohmann::json map = previous.object;
  if (fileUri) {
    map["avatar_local"] = *fileUri;
  } else {
    // Both keys must change: clearing only "avatar" would leave an earlier local picture in the
    // object.
    map.erase("avatar_local");
    map["avatar"] = nullptr;
  }
  current.set(SessionUser{std::move(map)});
  // A restore after the session ended (a 401 to the upload) or changed
  // would bring the old user back into another session.
  return [&api, previous, generation = api.generation()] {
    if (api.generation() == generation && api.currentUser().value())
      api.currentUser().set(previous);
  };
}

std::function<kit::Task<void>()>& signOutLeaveRoomHook() {
  static std::function<kit::Task<void>()> hook;
  return hook;
}

}  // namespace zevo::ui
