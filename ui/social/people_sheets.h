#pragma once
// The read-only people sheets of another user's profile: a titled list of
// people ("Друзья", "Подписчики") with a filter and a search of all users
// whose hits come under "Все пользователи", and "Подписки" with its people
// and artists tabs and a filter over both. The lists are copies taken when
// a sheet opens. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/task.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_records.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

inline constexpr auto kPeopleSearchDelay = std::chrono::milliseconds(350);

struct PeopleSheetDeps {
  ApiClient* api = nullptr;  // the user search; null: none
  std::string title;         // translated by the caller
  std::vector<UserSummary> people;
  std::function<void(const UserSummary&)> openUser;  // the sheet stays open
  bool searchOnType = true;                          // off under the headless test binding
};

struct FollowingSheetDeps {
  std::vector<UserSummary> users;
  std::vector<FollowedArtistRef> artists;
  // Called once the sheet has closed.
  std::function<void(const UserSummary&)> openUser;
  std::function<void(const FollowedArtistRef&)> openArtist;
  // The avatar of an artist without one; empty: none looked up.
  std::function<kit::Task<std::optional<std::string>>(std::string name)> artistAvatar;
  std::function<void()> close;  // set by showFollowingSheet
};

class ProfilePeopleSheet : public kit::StatefulView {
 public:
  explicit ProfilePeopleSheet(PeopleSheetDeps d) : deps(std::move(d)) {}
  PeopleSheetDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

class FollowingSheet : public kit::StatefulView {
 public:
  explicit FollowingSheet(FollowingSheetDeps d) : deps(std::move(d)) {}
  FollowingSheetDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The filter of both sheets: everyone for an empty query, else the lower
// case name or username containing it.
std::vector<UserSummary> filterPeople(const std::vector<UserSummary>& people,
                                      const std::string& lowerQuery);
std::vector<FollowedArtistRef> filterArtists(const std::vector<FollowedArtistRef>& artists,
                                             const std::string& lowerQuery);
// The search's hits not already in the sheet's list, in their order.
std::vector<UserSummary> newPeople(const std::vector<UserSummary>& hits,
                                   const std::vector<UserSummary>& listed);

// A row of the people lists (these sheets, the friends dialog): a round
// avatar with the initial under the picture and an optional presence dot,
// the title (a tester mark after it), the subtitle, the trailing control.
struct PersonRowOptions {
  std::string title, initialOf;
  std::optional<std::string> subtitle, avatar;
  double diameter = 44;
  std::optional<kit::Color> onlineDot;  // shown when set
  kit::Color dotRing;
  bool tester = false;
  int titleLines = 1;
  kit::ViewPtr trailing;  // a chevron when null
  std::function<void()> onTap;
};
kit::ViewPtr personRow(kit::BuildContext& ctx, PersonRowOptions row);

// Asks `look` for the avatar of each artist without one, all at once;
// `found` gets each non-empty answer (failures are dropped).
using ArtistAvatarLookup = std::function<kit::Task<std::optional<std::string>>(std::string name)>;
void lookUpMissingAvatars(
    const std::vector<FollowedArtistRef>& artists, ArtistAvatarLookup look,
    std::function<void(const std::string& name, const std::string& url)> found);

// Modal sheets at most 560 wide on windows from 600 px.
void showProfilePeopleSheet(kit::BuildContext& ctx, PeopleSheetDeps deps);
void showFollowingSheet(kit::BuildContext& ctx, FollowingSheetDeps deps);

}  // namespace zevo::ui
