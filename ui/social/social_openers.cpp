#include "ui/social/social_openers.h"

#include "ui/base/app_ports.h"
#include "ui/base/artist_avatars.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/memory_profile.h"
#include "ui/service/followed_artists/followed_artists.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/service_context.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/social/comments_list.h"
#include "ui/social/friends_dialog.h"
#include "ui/social/people_sheets.h"
#include "ui/social/room_panel.h"
#include "ui/social/social_modules.h"

namespace zevo::ui {
namespace {

// Where a user's handle goes from `ctx`: the shell's user page, else the
// root's pushed one.
std::function<void(const std::string&)> userOpener(kit::BuildContext& ctx) {
  DesktopNavState* nav = desktopNavOf(ctx);
  return [nav](const std::string& handle) {
    if (nav) {
      nav->openUserProfile(handle);
    } else if (NavigatorPort* root = appPorts().navigator; root && root->ready()) {
      root->openProfileByHandle(handle);
    }
  };
}

std::function<void()> ownProfileOpener(kit::BuildContext& ctx) {
  DesktopNavState* nav = desktopNavOf(ctx);
  return [nav] {
    if (nav) nav->select(DesktopNavTab::profile);
  };
}

std::function<void(const FollowedArtistRef&)> artistOpener(kit::BuildContext& ctx) {
  DesktopNavState* nav = desktopNavOf(ctx);
  return [nav](const FollowedArtistRef& a) {
    if (nav) {
      std::optional<native::Track> seed;
      if (!a.source.empty()) {
        seed = native::Track{};
        seed->source = a.source;
      }
      nav->openArtist(a.name, seed);
      return;
    }
    // No shell around: the pushed artist page, from YouTube or SoundCloud.
    native::Track seed;
    seed.artist = a.name;
    seed.source = a.source == "youtube" ? "youtube" : "soundcloud";
    openArtistFor(nullptr, seed);
  };
}

kit::Task<std::optional<std::string>> artistAvatar(std::string name) {
  ArtistAvatars* avatars = artistAvatarResolver();
  if (!avatars) co_return std::nullopt;
  co_return co_await avatars->resolve(std::move(name));
}

}  // namespace

void openRoomSheet(kit::BuildContext& ctx, int tab) {
  showTogetherSheet(ctx, roomPanelDeps(), tab);
}

void openCommentsList(kit::BuildContext& ctx, std::string handle, std::function<void()> onChanged) {
  CommentsListDeps d;
  d.api = &apiClient();
  d.handle = std::move(handle);
  d.commentsChanged = &realtimeClient().commentsRevision;
  d.onChanged = std::move(onChanged);
  auto open = userOpener(ctx);
  d.openAuthor = [open](const std::string& h, const UserSummary&) { open(h); };
  showCommentsList(ctx, std::move(d));
}

void openFriendsDialog(kit::BuildContext& ctx, ProfilePageData data, int tab,
                       std::function<void()> onChanged) {
  FriendsDialogDeps d;
  d.api = &apiClient();
  d.data = std::move(data);
  d.initialTab = tab;
  d.openUser = userOpener(ctx);
  d.openOwnProfile = ownProfileOpener(ctx);
  d.openArtist = artistOpener(ctx);
  d.onChanged = std::move(onChanged);
  d.setArtistFollowed = [](std::optional<std::string> avatar, bool follow, std::string name,
                           std::string source) -> kit::Task<void> {
    co_await setArtistFollowed(std::move(avatar), follow, std::move(name), std::move(source));
  };
  if (!isTestBinding()) d.artistAvatar = artistAvatar;
  d.searchOnType = !isTestBinding();
  showFriendsDialog(ctx, std::move(d));
}

void openPeopleSheet(kit::BuildContext& ctx, std::string title, std::vector<UserSummary> people) {
  PeopleSheetDeps d;
  d.api = &apiClient();
  d.title = std::move(title);
  d.people = std::move(people);
  auto open = userOpener(ctx);
  auto own = ownProfileOpener(ctx);
  d.openUser = [open, own](const UserSummary& u) {
    const std::string handle = profileHandleOf(u.username, u.id);
    if (handle.empty()) return;
    long long myId = 0;
    std::optional<std::string> myName;
    if (const auto& me = apiClient().currentUser().value()) {
      myId = me->id();
      myName = me->username();
    }
    if (isSignedInUser(u, handle, myId, myName))
      own();
    else
      open(handle);
  };
  d.searchOnType = !isTestBinding();
  showProfilePeopleSheet(ctx, std::move(d));
}

void openFollowingSheet(kit::BuildContext& ctx, std::vector<UserSummary> users,
                        std::vector<FollowedArtistRef> artists) {
  FollowingSheetDeps d;
  d.users = std::move(users);
  d.artists = std::move(artists);
  auto open = userOpener(ctx);
  d.openUser = [open](const UserSummary& u) {
    const std::string handle = profileHandleOf(u.username, u.id);
    if (!handle.empty()) open(handle);
  };
  d.openArtist = artistOpener(ctx);
  if (!isTestBinding()) d.artistAvatar = artistAvatar;
  showFollowingSheet(ctx, std::move(d));
}

}  // namespace zevo::ui
