#pragma once
// The signed-in user's friends resource on the service: the friends, the
// open requests others sent ("incoming") and the user's own open requests
// ("outgoing"), read from the network or from the saved copy of the last
// answer, and the two calls that change a friendship; the user search.
// No state of its own: the service client's response cache keeps the
// answers. Every call fails with ApiException. Main thread only.

#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "ui/account/profile_data/user_summary.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

inline constexpr const char* kFriendsPath = "/api/friends";

// Three lists in the order of the answer; all empty before the first load.
struct FriendLists {
  std::vector<UserSummary> friends, incoming, outgoing;
  // Reads the three keys; a value that is not a list gives an empty list,
  // elements that are not objects are skipped, image addresses normalised.
  static FriendLists fromJson(const Json& answer);
};

struct FriendListsLoad {
  bool cachedOnly = false;  // the saved answer only, no request
  bool allowStale = true;   // a network failure may give the saved answer
};

// GET /api/friends, 5 s, conditional on the saved ETag.
kit::Task<Json> fetchFriends(ApiClient& api, bool allowStale = true);
// With cachedOnly and no saved answer: ApiException "no saved copy".
kit::Task<FriendLists> loadFriendLists(ApiClient& api, FriendListsLoad how = {});
// POST /api/friends/<handle>: sends a request or accepts one. The answer's
// "state" is "friends" when the two are friends now.
kit::Task<Json> respondFriendRequest(ApiClient& api, std::string handle);
// DELETE /api/friends/<handle>: declines, cancels or removes.
kit::Task<Json> removeFriend(ApiClient& api, std::string handle);
// GET /api/users/search?q=<query> (5 s); the cards of the answer's "users".
kit::Task<std::vector<UserSummary>> searchUsers(ApiClient& api, std::string query);

// Whether a typed query is long enough for the user search: at least two
// characters once its first "@" is removed (the dialogs and sheets that
// search all users share the rule).
bool isSearchableUserQuery(const std::string& trimmed);

// The confirmation of a change that asks first, by action.
enum class FriendRemoval { decline, cancel, remove };
struct FriendConfirmText {
  std::string title, message;  // translated, the name put in
};
FriendConfirmText friendConfirmText(FriendRemoval kind, const std::string& name);

}  // namespace zevo::ui
