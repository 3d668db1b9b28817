#pragma once
// "Друзья и подписки": the dialog a profile's friends, followers and
// following counters open. Three tabs (friends, followers, following with
// its people and artists), a search over the lists and, from two
// characters, over all users. On the own profile requests are accepted,
// declined and cancelled, friends removed and artists unfollowed and
// followed again here; on another profile every row only opens. The lists
// are copies taken when it opens. Main thread only.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_service.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

inline constexpr auto kFriendsDialogSearchDelay = std::chrono::milliseconds(280);

struct FriendsDialogDeps {
  ApiClient* api = nullptr;
  ProfilePageData data;
  int initialTab = 0;  // 0 friends, 1 followers, 2 following; clamped
  // A user row's tap (the dialog closes first): the own card opens the own
  // profile tab, another the user's profile.
  std::function<void(const std::string& handle)> openUser;
  std::function<void()> openOwnProfile;
  std::function<void(const FollowedArtistRef&)> openArtist;
  // After every change that succeeded.
  std::function<void()> onChanged;
  // Follows or unfollows an artist (avatar, follow, name, source).
  std::function<kit::Task<void>(std::optional<std::string>, bool, std::string, std::string)>
      setArtistFollowed;
  // The avatar of an artist without one; empty: none looked up.
  std::function<kit::Task<std::optional<std::string>>(std::string name)> artistAvatar;
  std::function<void()> close;  // set by showFriendsDialog
  bool searchOnType = true;     // off under the headless test binding
};

class FriendsDialog : public kit::StatefulView {
 public:
  explicit FriendsDialog(FriendsDialogDeps d) : deps(std::move(d)) {}
  FriendsDialogDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// What a query finds: the followed artists by name, then the people of the
// three lists (friends, followers, following; each id once) by name or
// username, then the search's users not among them.
struct FriendsDialogMatches {
  std::vector<FollowedArtistRef> artists;
  std::vector<UserSummary> people;  // local first, then remote
};
FriendsDialogMatches friendsDialogMatches(const std::string& lowerQuery,
                                          const std::vector<FollowedArtistRef>& artists,
                                          const std::vector<const std::vector<UserSummary>*>& lists,
                                          const std::vector<UserSummary>& remote);
// Whether the card is the signed-in user: the same id (from 1), or the same
// username as the handle, both in lower case.
bool isSignedInUser(const UserSummary& card, const std::string& handle, long long myId,
                    const std::optional<std::string>& myUsername);

// Shows the dialog (at most 540 × 620) over `ctx`.
void showFriendsDialog(kit::BuildContext& ctx, FriendsDialogDeps deps);

}  // namespace zevo::ui
