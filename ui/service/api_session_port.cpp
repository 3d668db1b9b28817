#include "ui/service/api_session_port.h"

#include <glib.h>

#include "toolkit/async/combinators.h"
#include "ui/service/service_log.h"

namespace zevo::ui {
namespace {

std::string text_member(const Json& j, const char* name) {
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::function<void()>& appResumedHook() {
  static auto* hook = new std::function<void()>();
  return *hook;
}

kit::Task<bool> ApiSessionPort::restore() {
  if (!client_.isConfigured()) co_return false;
  try {
    co_return co_await kit::timeout(client_.restore(), restoreLimit_);
  } catch (const kit::TimeoutError&) {
    serviceLog("[Api] the keyring did not answer in time; this run starts signed out");
  } catch (...) {
  }
  co_return false;
}

std::optional<std::string> ApiSessionPort::currentUsername() const {
  const auto& user = client_.currentUser().value();
  if (!user) return std::nullopt;
  std::string name = text_member(user->object, "username");
  if (name.empty()) return std::nullopt;
  return name;
}

kit::Task<SessionPort::Share> ApiSessionPort::getShare(std::string code) {
  char* escaped = g_uri_escape_string(code.c_str(), nullptr, FALSE);
  std::string path = std::string("/api/share/") + (escaped ? escaped : "");
  g_free(escaped);
  ApiRequestOptions o;
  const Json j = co_await client_.request("GET", std::move(path), std::move(o));
  Share s;
  s.source = text_member(j, "source");
  s.id = text_member(j, "id");
  if (s.source.empty() || s.id.empty()) throw ApiException("http_404", j);
  s.title = text_member(j, "title");
  s.artist = text_member(j, "artist");
  if (auto art = text_member(j, "artwork"); !art.empty()) s.artwork = art;
  co_return s;
}

}  // namespace zevo::ui
