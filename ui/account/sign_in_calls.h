#pragma once
// The service calls that sign a user in: the offered methods, password,
// registration, e-mail codes, password reset and the Telegram bot. Each
// sends one JSON request through ApiClient::request (its failures are its
// ApiExceptions); every successful sign-in ends in applyLoginResponse,
// which starts the session with ApiClient::setSession. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/async/task.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

// The device name every sign-in request sends.
inline constexpr const char* kSignInDevice = "Linux";

// What a Telegram start answers; kept by the caller while it polls.
struct TelegramAuthStart {
  std::string link;     // the bot link the user opens
  std::string confirm;  // the code the screen and the bot both show
  std::string poll;     // the poll token
  bool operator==(const TelegramAuthStart&) const = default;
};

// The one form a username is sent in: trimmed, every leading "@" removed,
// every variation selector U+FE0E and U+FE0F removed.
std::string normalizeUsername(std::string_view s);
// The login as sent: trimmed; a username (it begins with "@" or holds no
// "@" at all) is cleaned like normalizeUsername, an e-mail address is not.
std::string cleanLogin(std::string_view s);
// `s` as a URL query component: a space is "+", anything but letters,
// digits and "-._~" is percent-escaped.
std::string encodeQueryComponent(std::string_view s);

kit::Task<Json> getAuthMethods(ApiClient& api);
kit::Task<void> loginWithPassword(ApiClient& api, std::string login, std::string password,
                                  std::string device = kSignInDevice);
// The display name is sent only when it is not empty after trimming.
kit::Task<void> registerAccount(ApiClient& api, std::string username, std::string password,
                                std::string device = kSignInDevice,
                                std::optional<std::string> displayName = std::nullopt);
// `purpose` is "login" or "reset".
kit::Task<Json> startEmailCode(ApiClient& api, std::string email, std::string purpose);
kit::Task<void> verifyEmailCode(ApiClient& api, std::string email, std::string code,
                                std::string device = kSignInDevice);
kit::Task<void> resetPassword(ApiClient& api, std::string email, std::string code,
                              std::string newPassword, std::string device = kSignInDevice);
// Sign-in for `device`, or with `link` the linking of a Telegram account to
// the signed-in one. A missing member fails with std::runtime_error.
kit::Task<TelegramAuthStart> startTelegramAuth(ApiClient& api, std::string device = kSignInDevice,
                                               bool link = false);
// One poll, never answered from the cache. Returns the status ("expired"
// when absent); on "ok" a token starts the session, a user without a token
// replaces the signed-in user.
// `wanted`, when given, is asked before an "ok" starts the session or
// replaces the user; false leaves the session as it is (a page that is gone,
// a newer sign-in).
kit::Task<std::string> pollTelegramAuth(ApiClient& api, TelegramAuthStart start,
                                        std::function<bool()> wanted = {});
// Starts the session from a sign-in answer; an answer without a text
// "token" and an object "user" fails with std::runtime_error before any
// session state changes.
kit::Task<void> applyLoginResponse(ApiClient& api, Json answer);

}  // namespace zevo::ui
