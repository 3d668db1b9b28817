// ApiClient's session: sign-in, user updates, sign-out and the restore at
// start (the keys live in the SessionStore).
#include "ui/service/api_client.h"

namespace zevo::ui {
namespace {

long long id_of(const Json& user) {
  return SessionUser{user.is_object() ? user : Json::object()}.id();
}

}  // namespace

kit::Task<void> ApiClient::setSession(std::string token, Json user) {
  ++generation_;
  const long long id = id_of(user);
  // A failure here fails the sign-in before any token is set: a new account
  // must never start on another account's cache or local data.
  co_await etag_.clear();
  if (sessionChangedHook) co_await sessionChangedHook(id);
  token_ = token;
  pendingWaveState_.reset();
  // A session that could not be kept would end unannounced at the next
  // start: the sign-in fails instead, and no user is published.
  const bool stored = co_await store_.writeSecure(kSessionTokenKey, token);
  if (!stored) {
    token_.reset();
    throw ApiException(kSessionNotStored);
  }
  setUser(std::move(user));
}

void ApiClient::setUser(Json user) {
  if (!user.is_object()) return;
  Json published = user;
  const auto& current = currentUser_.value();
  if (current && current->id() > 0 && current->id() == id_of(user)) {
    auto local = current->object.find("avatar_local");
    auto avatar = user.find("avatar");
    if (local != current->object.end() && avatar != user.end() && avatar->is_string())
      published["avatar_local"] = *local;
  }
  currentUser_.set(SessionUser{std::move(published)});
  // Written without the kept local path, not awaited; failures stay silent.
  (void)store_.writeSecure(kSessionUserKey,
                           user.dump(-1, ' ', false, Json::error_handler_t::replace));
}

kit::Task<void> ApiClient::logout(SignOutCause cause) {
  ++generation_;
  token_.reset();
  pendingWaveState_.reset();
  try {
    co_await etag_.clear();
  } catch (...) {
  }
  try {
    co_await store_.remove(kSessionTokenKey);
    co_await store_.remove(kSessionUserKey);
  } catch (...) {
  }
  if (loggedOutHook) {
    try {
      co_await loggedOutHook(cause);
    } catch (...) {
    }
  }
  currentUser_.set(std::nullopt);
}

kit::Task<void> ApiClient::refreshUserQuietly() {
  try {
    (void)co_await fetchMe(false);
  } catch (...) {
  }
}

kit::Task<bool> ApiClient::restore() {
  try {
    auto token = co_await store_.readSecure(kSessionTokenKey);
    auto user = co_await store_.readSecure(kSessionUserKey);
    token_ = token;
    if (token && user) {
      Json parsed = Json::parse(*user, nullptr, false);
      if (!parsed.is_object()) throw std::runtime_error("the stored user is not an object");
      currentUser_.set(SessionUser{std::move(parsed)});
    }
  } catch (...) {
    token_.reset();  // signed out; the stored keys stay
  }
  if (!token_) co_return false;
  if (!currentUser_.value()) currentUser_.set(SessionUser{Json{{"id", 0}}});
  if (isConfigured()) {
    scope_.spawn(refreshUserQuietly());
  }
  co_return true;
}

}  // namespace zevo::ui
