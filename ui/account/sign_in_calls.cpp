/*
 * Wraps the account requests as coroutines over ApiClient: input is tidied and sent, and answers
 * that carry a session go through applyLoginResponse, which checks them before setSession. A
 * required member that is missing or of the wrong type leaves as a runtime_error. Telegram sign-in
 * takes two steps: startTelegramAuth returns a record, and pollTelegramAuth sends its poll text
 * once per call, so repeating is up to the caller. The ApiClient is held by reference and must
 * outlive each task.
 */
#include "ui/account/sign_in_calls.h"

#include <glib.h>

#include <stdexcept>

#include "ui/common/matching/text_match.h"

namespace zevo::ui {
namespace {

// Path and body are taken by value so that they live in the coroutine while the request is under
// way.
kit::Task<Json> postJson(ApiClient& api, std::string path, OrderedJson body) {
  ApiRequestOptions o;
  o.body = std::move(body);
  co_return co_await api.request("POST", std::move(path), std::move(o));
}

// For members the caller cannot do without: absent and non-text values both throw, but an empty
// string passes.
std::string textMember(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_string())
    throw std::runtime_error(std::string("the answer has no text \"") + key + "\"");
  return it->get<std::string>();
}

// Removes U+FE0E and U+FE0F (EF B8 8E, EF B8 8F in UTF-8).
std::string withoutVariationSelectors(std::string s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // The bound keeps the look-ahead inside the string; a sequence cut off at the end is copied as
    // it is.
    if (i + 2 < s.size() && static_cast<unsigned char>(s[i]) == 0xEF &&
        static_cast<unsigned char>(s[i + 1]) == 0xB8 &&
        (static_cast<unsigned char>(s[i + 2]) == 0x8E ||
         static_cast<unsigned char>(s[i + 2]) == 0x8F)) {
      // Two bytes here and one from the loop step skip the three-byte sequence.
      i += 2;
      continue;
    }
    out.push_back(s[i]);
  }
  return out;
}

// "@@ann" gives "ann", and a string of nothing but "@" gives an empty one.
std::string withoutLeadingAts(std::string s) {
  const auto first = s.find_first_not_of('@');
  return first == std::string::npos ? std::string() : s.substr(first);
}

}  // namespace

// Trimming comes first, since a space in front would hide the "@": " @ann " gives "ann".
std::string normalizeUsername(std::string_view s) {
  return withoutVariationSelectors(withoutLeadingAts(trimText(s)));
}

std::string cleanLogin(std::string_view s) {
  std::string login = trimText(s);
  // An "@" further in marks an e-mail address, which is only trimmed: "ann@host" stays whole,
  // while "@ann" and "ann" are treated as user names.
  if (login.starts_with('@') || login.find('@') == std::string::npos)
    login = withoutVariationSelectors(withoutLeadingAts(std::move(login)));
  return login;
}

// Works byte by byte in the form style: "a b/c" gives "a+b%2Fc", and a two-byte UTF-8 letter gives
// two escapes. The bytes must be unsigned, or the shift below could give a negative index into
// kHex.
std::string encodeQueryComponent(std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (g_ascii_isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(char(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

kit::Task<Json> getAuthMethods(ApiClient& api) {
  ApiRequestOptions o;
  o.timeout = std::chrono::seconds(5);
  co_return co_await api.request("GET", "/api/auth/methods", std::move(o));
}

kit::Task<void> loginWithPassword(ApiClient& api, std::string login, std::string password,
                                  std::string device) {
  OrderedJson body{{"login", cleanLogin(login)}, {"password", password}, {"device", device}};
  Json answer = co_await postJson(api, "/api/auth/login", std::move(body));
  co_await applyLoginResponse(api, std::move(answer));
}

// Unlike cleanLogin, this strips a leading "@" whatever follows, as the name is never taken for an
// address. A display name that is blank after trimming is left out rather than sent empty.
kit::Task<void> registerAccount(ApiClient& api, std::string username, std::string password,
                                std::string device, std::optional<std::string> displayName) {
  OrderedJson body{{"username", normalizeUsername(username)}, {"password", password}};
  if (displayName) {
    std::string name = trimText(*displayName);
    if (!name.empty()) body["display_name"] = name;
  }
  body["device"] = device;
  Json answer = co_await postJson(api, "/api/auth/register", std::move(body));
  co_await applyLoginResponse(api, std::move(answer));
}

kit::Task<Json> startEmailCode(ApiClient& api, std::string email, std::string purpose) {
  OrderedJson body{{"email", email}, {"purpose", purpose}};
  co_return co_await postJson(api, "/api/auth/email/start", std::move(body));
}

kit::Task<void> verifyEmailCode(ApiClient& api, std::string email, std::string code,
                                std::string device) {
  OrderedJson body{{"email", email}, {"code", code}, {"device", device}};
  Json answer = co_await postJson(api, "/api/auth/email/verify", std::move(body));
  co_await applyLoginResponse(api, std::move(answer));
}

kit::Task<void> resetPassword(ApiClient& api, std::string email, std::string code,
                              std::string newPassword, std::string device) {
  OrderedJson body{
      {"email", email}, {"code", code}, {"new_password", newPassword}, {"device", device}};
  Json answer = co_await postJson(api, "/api/auth/password/reset", std::move(body));
  co_await applyLoginResponse(api, std::move(answer));
}

kit::Task<TelegramAuthStart> startTelegramAuth(ApiClient& api, std::string device, bool link) {
  Json answer;
  if (link) {
    // Linking sends no body, so device is unused on this path.
    answer = co_await api.request("POST", "/api/me/telegram/start");
  } else {
    OrderedJson body{{"device", device}};
    answer = co_await postJson(api, "/api/auth/tg/start", std::move(body));
  }
  TelegramAuthStart start;
  start.link = textMember(answer, "link");
  start.confirm = textMember(answer, "confirm");
  start.poll = textMember(answer, "poll");
  co_return start;
}

kit::Task<std::string> pollTelegramAuth(ApiClient& api, TelegramAuthStart start,
                                        std::function<bool()> wanted) {
  // Read before the request, so that a session change during the wait can be noticed when the
  // answer is applied.
  const int generation = api.generation();
  // Never from the cache: an old "ok" must not sign in again, and an old
  // "pending" must not stand in for an unreachable service.
  ApiRequestOptions o;
  o.noCache = true;
  o.allowStale = false;
  Json answer = co_await api.request(
      "GET", "/api/auth/tg/poll?poll=" + encodeQueryComponent(start.poll), std::move(o));
  std::string status = "expired";
  if (auto it = answer.find("status"); it != answer.end() && it->is_string())
    status = it->get<std::string>();
  // wanted is asked only after an "ok" has arrived, and an empty function counts as yes. If it
  // says no, nothing is applied, yet the caller still gets "ok" back.
  if (status == "ok" && (!wanted || wanted())) {
    if (answer.contains("token")) {
      co_await applyLoginResponse(api, answer);
    } else if (auto user = answer.find("user");
               user != answer.end() && user->is_object() && api.generation() == generation) {
      // An answer without a token only refreshes the user, and only if the generation has not
      // moved, so it cannot overwrite the user of another session.
      api.setUser(*user);
    }
  }
  co_return status;
}

kit::Task<void> applyLoginResponse(ApiClient& api, Json answer) {
  // Both members are checked before setSession is called, so a malformed answer throws with the
  // current session untouched.
  std::string token = textMember(answer, "token");
  auto user = answer.find("user");
  if (user == answer.end() || !user->is_object())
    throw std::runtime_error("the answer has no object \"user\"");
  Json u = *user;
  co_await api.setSession(std::move(token), std::move(u));
}

}  // namespace zevo::ui
