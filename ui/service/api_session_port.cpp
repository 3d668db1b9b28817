/*
 * Answers session questions from the client's state at the moment of the call and keeps no copy of
 * the user. restore() turns a failed or late restore into false, while getShare() lets the
 * client's ApiException through and adds its own for an incomplete answer.
 */
#include "ui/service/api_session_port.h"

#include <glib.h>

#include "toolkit/async/combinators.h"
#include "ui/service/json_text.h"
#include "ui/service/service_log.h"

namespace zevo::ui {
// Allocated once and never deleted, so the hook can still be reached while statics are destroyed
// at exit.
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
  std::string name = jsonText(user->object, "username");
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<SessionPort::UserCard> ApiSessionPort::currentUserCard() const {
  const auto& user = client_.currentUser().value();
  if (!user) return std::nullopt;
  UserCard card;
  card.name = user->label();
  card.username = currentUsername();
  card.avatarUrl = user->avatarUrl(client_.config().base_url);
  // An empty address counts as no avatar.
  if (card.avatarUrl && card.avatarUrl->empty()) card.avatarUrl.reset();
  return card;
}

kit::Task<SessionPort::Share> ApiSessionPort::getShare(std::string code) {
  // No reserved characters are let through, so a slash is escaped too and the code stays one path
  // segment: "a/b" becomes "a%2Fb".
  char* escaped = g_uri_escape_string(code.c_str(), nullptr, FALSE);
  std::string path = std::string("/api/share/") + (escaped ? escaped : "");
  g_free(escaped);
  ApiRequestOptions o;
  const Json j = co_await client_.request("GET", std::move(path), std::move(o));
  Share s;
  s.source = jsonText(j, "source");
  s.id = jsonText(j, "id");
  // A successful answer without both source and id is reported like a missing share.
  if (s.source.empty() || s.id.empty()) throw ApiException("http_404", j);
  s.title = jsonText(j, "title");
  s.artist = jsonText(j, "artist");
  if (auto art = jsonText(j, "artwork"); !art.empty()) s.artwork = art;
  co_return s;
}

}  // namespace zevo::ui
