/*
 * Reads the friend lists, changes friendships and searches users through the service client,
 * turning the list and search answers into user cards. A friendship change returns the service's
 * answer as it came and updates no list, so a caller that shows lists has to load or adjust them
 * itself. The coroutines hold the client by reference, so it must outlive them; their strings are
 * taken by value.
 */
#include "ui/social/friends_service.h"

#include <glib.h>

#include "ui/base/deep_link.h"
#include "ui/base/i18n/translate.h"
#include "ui/service/text_util.h"

namespace zevo::ui {

using i18n::translate;
namespace {

std::vector<UserSummary> cardsOf(const Json& answer, const char* key) {
  std::vector<UserSummary> out;
  if (!answer.is_object()) return out;
  auto it = answer.find(key);
  if (it == answer.end() || !it->is_array()) return out;
  for (const Json& e : *it)
    if (e.is_object()) out.push_back(UserSummary::fromRawJson(e));
  return out;
}

std::string friendPath(const std::string& handle) {
  return std::string(kFriendsPath) + "/" + encodePathSegment(handle);
}

// Puts the name in at the first {name} only; the 6 is that marker's length. The result is not
// scanned again, so a name that itself contains the marker stays as it is.
std::string replaceName(std::string text, const std::string& name) {
  const auto at = text.find("{name}");
  if (at == std::string::npos) return text;
  return text.substr(0, at) + name + text.substr(at + 6);
}

// Escapes everything but unreserved characters, non-ASCII bytes included: "a&b c" becomes
// "a%26b%20c", so a typed & cannot start another parameter. The GLib string is copied before it is
// freed.
std::string queryComponent(const std::string& s) {
  char* e = g_uri_escape_string(s.c_str(), nullptr, false);
  std::string out = e ? e : "";
  g_free(e);
  return out;
}

}  // namespace

FriendLists FriendLists::fromJson(const Json& answer) {
  FriendLists l;
  l.friends = cardsOf(answer, "friends");
  l.incoming = cardsOf(answer, "incoming");
  l.outgoing = cardsOf(answer, "outgoing");
  return l;
}

kit::Task<Json> fetchFriends(ApiClient& api, bool allowStale) {
  ApiRequestOptions o;
  o.timeout = std::chrono::seconds(5);
  o.allowStale = allowStale;
  co_return co_await api.request("GET", kFriendsPath, std::move(o));
}

kit::Task<FriendLists> loadFriendLists(ApiClient& api, FriendListsLoad how) {
  // Reads under the same path that fetchFriends requests; allowStale plays no part on this branch.
  if (how.cachedOnly) {
    std::optional<Json> saved = co_await api.etagCache().readBody(kFriendsPath);
    if (!saved) throw ApiException("no saved copy");
    co_return FriendLists::fromJson(*saved);
  }
  Json answer = co_await fetchFriends(api, how.allowStale);
  co_return FriendLists::fromJson(answer);
}

kit::Task<Json> respondFriendRequest(ApiClient& api, std::string handle) {
  co_return co_await api.request("POST", friendPath(handle));
}

kit::Task<Json> removeFriend(ApiClient& api, std::string handle) {
  co_return co_await api.request("DELETE", friendPath(handle));
}

kit::Task<std::vector<UserSummary>> searchUsers(ApiClient& api, std::string query) {
  ApiRequestOptions o;
  o.timeout = std::chrono::seconds(5);
  Json answer =
      co_await api.request("GET", "/api/users/search?q=" + queryComponent(query), std::move(o));
  co_return cardsOf(answer, "users");
}

bool isSearchableUserQuery(const std::string& trimmed) {
  std::string rest = trimmed;
  if (auto at = rest.find('@'); at != std::string::npos) rest.erase(at, 1);
  // Counts characters, not bytes: "@я" leaves one character in two bytes and is refused, "@ян"
  // passes.
  return g_utf8_strlen(rest.c_str(), gssize(rest.size())) >= 2;
}

FriendConfirmText friendConfirmText(FriendRemoval kind, const std::string& name) {
  switch (kind) {
    case FriendRemoval::decline:
      return {translate("Отклонить заявку?"),
              replaceName(translate("Заявка в друзья от «{name}» будет отклонена."), name)};
    case FriendRemoval::cancel:
      return {translate("Отменить заявку?"),
              translate("Отправленная заявка в друзья будет отменена.")};
    // Leaves the switch, so the removal text below also ends the function for a value outside the
    // enum.
    case FriendRemoval::remove:
      break;
  }
  return {translate("Удалить из друзей?"),
          replaceName(translate("Пользователь «{name}» будет удалён из списка друзей."), name)};
}

}  // namespace zevo::ui
