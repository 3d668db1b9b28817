#pragma once
// "Друзья и заявки": the signed-in user's incoming friend requests and
// friends, with accept, decline and remove, and a search of all users by
// "@username" or name to send a request. No confirmation; every action
// reloads the lists. An answer for an older search text is dropped. Main
// thread only.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/service/api_client.h"
#include "ui/social/friends_service.h"

namespace zevo::ui {

inline constexpr auto kUserSearchDebounce = std::chrono::milliseconds(280);

struct FriendRequestsDialogDeps {
  ApiClient* api = nullptr;
  // A row's tap, with displayHandle of the card; the dialog closes first.
  std::function<void(const std::string& handle)> openProfile;
  std::function<void()> close;            // set by showFriendRequestsDialog
  std::function<void()> profilesChanged;  // after a change: drop cached profiles
  bool searchOnType = true;               // off under the headless test binding
};

class FriendRequestsDialog : public kit::StatefulView {
 public:
  explicit FriendRequestsDialog(FriendRequestsDialogDeps d) : deps(std::move(d)) {}
  FriendRequestsDialogDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The row title: the name, else "@" and the username, else "@" and the id.
std::string friendRowTitle(const UserSummary& user);

// Shows the dialog (at most 500 × 580) over `ctx`.
void showFriendRequestsDialog(kit::BuildContext& ctx, FriendRequestsDialogDeps deps);

}  // namespace zevo::ui
