#pragma once
// The service calls that change the signed-in account (password, deletion,
// sign-out, login methods, names, device sessions) and the one sign-out
// sequence every page runs: push unsynced data for at most 3 s, tell the
// service, end the session locally. Each call goes through
// ApiClient::request and fails with its ApiException; a changed user in an
// answer goes to ApiClient::setUser, and when an answer lacks it the change
// still counts (it was made) and the user is fetched again. Main thread
// only.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "toolkit/async/task.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

class SettingsStore;

inline constexpr auto kSignOutFlushLimit = std::chrono::seconds(3);

kit::Task<void> changePassword(ApiClient& api, std::optional<std::string> oldPassword,
                               std::string newPassword);
kit::Task<void> startAccountDeletion(ApiClient& api);
// Both proofs are always sent (null where absent); only an accepted
// deletion ends the session (locally: the account is gone).
kit::Task<void> deleteAccount(ApiClient& api, std::optional<std::string> code,
                              std::optional<std::string> password);
// Never fails: the service is told when it can be reached, then the
// session ends locally.
kit::Task<void> logoutOnServer(ApiClient& api);
// `provider` is "telegram" or "google".
kit::Task<void> unlinkLoginMethod(ApiClient& api, std::string provider);
// "display_name" whenever one is given (also ""), "username" normalised
// and only when not empty.
kit::Task<void> updateAccount(ApiClient& api, std::optional<std::string> displayName,
                              std::optional<std::string> username);
// The Google ID token of the account the user picks, for linkGoogle.
// Only Google's own sign-in libraries hand one out and this desktop has
// none: unless a source is installed (googleIdTokenSource), it fails with
// GoogleSignInUnavailable, which is no ApiException. A working source
// reports a cancelled choice as ApiException "google_cancelled".
struct GoogleSignInUnavailable : std::runtime_error {
  GoogleSignInUnavailable() : std::runtime_error("no Google sign-in on this desktop") {}
};
std::function<kit::Task<std::string>(ApiClient&)>& googleIdTokenSource();
kit::Task<std::string> obtainGoogleIdToken(ApiClient& api);
// The token first (no request without one), then POST /api/me/google
// {"id_token": token}; its user becomes the current one.
kit::Task<void> linkGoogle(ApiClient& api);
kit::Task<void> endDeviceSession(ApiClient& api, long long sessionId);
kit::Task<void> renameDeviceSession(ApiClient& api, long long sessionId, std::string name);
// PUT /api/me/profile-theme-source {"session_id": id}: whose theme the
// profile shows; the decoded answer.
kit::Task<Json> setProfileThemeSource(ApiClient& api, long long sessionId);

// GET /api/me, never from the cache; its user becomes the current one when
// the session is still the one it was asked for.
kit::Task<Json> refreshSessionUser(ApiClient& api);

// Shows a local avatar file (a file URI) or, for none, no avatar on the
// current user at once, unstored; the callback puts the previous user back.
// With no current user it changes nothing; the callback changes nothing
// once the session has ended or changed.
std::function<void()> setLocalAvatar(ApiClient& api, std::optional<std::string> fileUri);

// What the sign-out needs beyond the service client.
struct SignOutDeps {
  ApiClient* api = nullptr;
  SettingsStore* settings = nullptr;
  std::function<kit::Task<void>()> syncNow;    // the sync pass
  std::function<kit::Task<void>()> leaveRoom;  // the listen-together room, when in one
};

// Leaves the listen-together room when in one; the social room installs it
// (the rooms are its), empty until then.
std::function<kit::Task<void>()>& signOutLeaveRoomHook();

enum class FlushOutcome {
  nothingToPush,  // signed out, or no unsynced changes
  pushed,         // the pass ran and left nothing unsynced
  notPushed,      // the pass failed, timed out or left changes behind
};
// With a session and "sync_dirty_v1" "1": one sync pass, waited for at most
// kSignOutFlushLimit. Never fails.
kit::Task<FlushOutcome> flushSyncBeforeLogout(const SignOutDeps& deps);

}  // namespace zevo::ui
