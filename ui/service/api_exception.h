#pragma once
// The one failure of every service call: a code string the screens map to a
// user text, and the service's JSON object when one came with it.

#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zevo::ui {

using Json = nlohmann::json;
// Request bodies whose keys the service reads in a fixed order.
using OrderedJson = nlohmann::ordered_json;

class ApiException : public std::exception {
 public:
  explicit ApiException(std::string code, std::optional<Json> body = std::nullopt);

  const std::string& code() const { return code_; }
  // A JSON object, or none.
  const std::optional<Json>& body() const { return body_; }
  // body()["detail"] when it is a text, else "".
  std::string detail() const;
  // "ApiException(<code>)".
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string code_;
  std::optional<Json> body_;
  std::string text_;
};

// The code of every call made while ZEVO_SERVICE_URL names no usable
// service; no request is sent.
inline constexpr const char* kNotConfigured = "not_configured";
// The code of a sign-in whose token could be kept neither in the secure
// store nor in the fallback file.
inline constexpr const char* kSessionNotStored = "session_not_stored";

// The code of an answer refused for its size: a body past the client's
// limit, or one whose parsed tree would pass it. The service was reached,
// so it is no network failure.
inline constexpr const char* kAnswerTooLarge = "answer_too_large";

// The class of a transport failure: "network" (none given), "timeout",
// "tls_clock", "tls", "dns", "reset", "refused" or "socket".
std::string classifyNetworkError(std::exception_ptr failure);

// The user text for a failed call. The account screens install the real
// table; until then a generic text per kind is given.
std::string apiErrorMessage(const ApiException& e);
using ApiErrorMessageFn = std::function<std::string(const ApiException&)>;
void setApiErrorMessage(ApiErrorMessageFn fn);

}  // namespace zevo::ui
