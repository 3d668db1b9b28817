/*
 * Sorts failed service calls into short codes and turns those into a text for the user.
 * classifyNetworkError() gives a transport exception its class; apiErrorMessage() expects such a
 * class as the detail of an exception whose code is "network". An installed message function, held
 * in one static slot, replaces the built-in texts.
 */
#include "ui/service/api_exception.h"

#include <algorithm>
#include <cctype>

#include "toolkit/async/combinators.h"
#include "toolkit/net/http_types.h"

namespace zevo::ui {
namespace {

bool has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

ApiErrorMessageFn& message_fn() {
  static ApiErrorMessageFn fn;
  return fn;
}

}  // namespace

// text_ is built from the member code_, since the parameter has been moved from by then; code_
// must stay declared before text_.
ApiException::ApiException(std::string code, std::optional<Json> body)
    : code_(std::move(code)), body_(std::move(body)), text_("ApiException(" + code_ + ")") {}

std::string ApiException::detail() const {
  if (!body_ || !body_->is_object()) return {};
  auto it = body_->find("detail");
  return it != body_->end() && it->is_string() ? it->get<std::string>() : std::string{};
}

std::string classifyNetworkError(std::exception_ptr failure) {
  if (!failure) return "network";
  std::string text;
  bool timed_out = false;
  try {
    // Rethrowing reveals the stored exception's type; one outside std::exception leaves the text
    // empty and ends as "socket".
    std::rethrow_exception(failure);
  } catch (const kit::TimeoutError& e) {
    timed_out = true;
    text = e.what();
  } catch (const kit::net::HttpError& e) {
    timed_out = e.kind() == kit::net::HttpError::Kind::timeout;
    text = e.what();
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  if (timed_out) return "timeout";
  // The patterns below are lower case and rely on this step.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  // libsoup reports TLS failures as text only ("Unacceptable TLS certificate").
  const bool tls = has(text, "tls") || has(text, "certificate") || has(text, "handshake") ||
                   has(text, "certificate_verify_failed");
  // Tested before the other causes, so a text naming both a handshake and a connection reset gives
  // "tls".
  if (tls) {
    // A wrong device clock makes a valid certificate look expired or not yet valid: "certificate
    // has expired" gives "tls_clock".
    return has(text, "not yet valid") || has(text, "expired") || has(text, "validity") ? "tls_clock"
                                                                                       : "tls";
  }
  if (has(text, "failed host lookup") || has(text, "no address associated") ||
      has(text, "name or service not known") || has(text, "error resolving"))
    return "dns";
  if (has(text, "connection reset") || has(text, "broken pipe") ||
      has(text, "connection closed before full header") ||
      has(text, "connection terminated unexpectedly"))
    return "reset";
  if (has(text, "connection refused")) return "refused";
  return "socket";
}

std::string apiErrorMessage(const ApiException& e) {
  if (message_fn()) return message_fn()(e);
  if (e.code() == kNotConfigured) return "Сервер не настроен";
  if (e.code() == kAnswerTooLarge) return "Ответ сервера слишком большой";
  if (e.code() == "network") {
    if (e.detail() == "tls_clock") return "Проверьте дату и время на устройстве";
    return "Нет соединения с сервером";
  }
  return "Что-то пошло не так";
}

// An empty function brings the built-in texts back.
void setApiErrorMessage(ApiErrorMessageFn fn) {
  message_fn() = std::move(fn);
}

}  // namespace zevo::ui
