/*
 * Fills the dependency structs of the social sheets and dialogs with the program's service client,
 * navigation and follow calls, then shows them. The openers differ mainly in where a picked user
 * or artist goes: into the shell when a DesktopNavState is at hand, else onto a pushed page. The
 * shell is held as a raw pointer in the callbacks, so it has to outlive the sheet or dialog that
 * uses them.
 */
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
#include "ui/social/user_page_opener.h"

namespace zevo::ui {
namespace {

// The card among `cards` whose handle is `handle`.
std::optional<UserSummary> cardOf(const std::vector<UserSummary>& cards,
                                  const std::string& handle) {
  // The first match wins, and the card is returned as a copy, so it stays valid without the list.
  for (const auto& u : cards)
    if (profileHandleOf(u.username, u.id) == handle) return u;
  return std::nullopt;
}

// With a shell, the artist opens there by name, with a seed track that carries just the source; an
// empty source gives no seed at all.
std::function<void(const FollowedArtistRef&)> artistOpener(DesktopNavState* nav) {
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
    // Anything but "youtube" becomes "soundcloud", an empty source included.
    seed.source = a.source == "youtube" ? "youtube" : "soundcloud";
    openArtistFor(nullptr, seed);
  };
}

kit::Task<std::optional<std::string>> artistAvatar(std::string name) {
  ArtistAvatars* avatars = artistAvatarResolver();
  // Without a resolver the answer is "no picture", not a failure.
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
  // The address of the realtime client's own revision is passed, so the list hears later changes,
  // not just the value at opening.
  d.commentsChanged = &realtimeClient().commentsRevision;
  d.onChanged = std::move(onChanged);
  d.openAuthor = [](const std::string& h, const UserSummary& author) {
    pushUserProfile(h, author);
  };
  showCommentsList(ctx, std::move(d));
}

void openFriendsDialog(kit::BuildContext& ctx, DesktopNavState* nav, ProfilePageData data, int tab,
                       std::function<void()> onChanged) {
  FriendsDialogDeps d;
  d.api = &apiClient();
  // The cards the dialog lists paint a pushed page first.
  std::vector<UserSummary> cards;
  // The cards are copied before data is moved into the dialog below; afterwards these lists would
  // be empty. With a shell the copy is skipped, because the shell opens people by handle alone.
  if (!nav) {
    for (const auto* list : {&data.incoming, &data.outgoing, &data.followers, &data.following})
      cards.insert(cards.end(), list->begin(), list->end());
    // The profile's friends are optional and may be absent.
    if (data.profile.friends)
      cards.insert(cards.end(), data.profile.friends->begin(), data.profile.friends->end());
  }
  d.data = std::move(data);
  d.initialTab = tab;
  d.openUser = [nav, cards = std::move(cards)](const std::string& handle) {
    if (nav) {
      nav->openUserProfile(handle);
    } else {
      // A handle that is in none of the copied lists gives no card, and the page is pushed with
      // the handle alone.
      pushUserProfile(handle, cardOf(cards, handle));
    }
  };
  d.openOwnProfile = [nav] {
    // Without a shell, picking the own profile does nothing.
    if (nav) nav->select(DesktopNavTab::profile);
  };
  d.openArtist = artistOpener(nav);
  d.onChanged = std::move(onChanged);
  d.setArtistFollowed = [](std::optional<std::string> avatar, bool follow, std::string name,
                           std::string source) -> kit::Task<void> {
    co_await setArtistFollowed(std::move(avatar), follow, std::move(name), std::move(source));
  };
  // Under the test binding no avatars are resolved and typing starts no search, so tests see no
  // requests they did not ask for.
  if (!isTestBinding()) d.artistAvatar = artistAvatar;
  d.searchOnType = !isTestBinding();
  showFriendsDialog(ctx, std::move(d));
}

void openPeopleSheet(kit::BuildContext& ctx, std::string title, std::vector<UserSummary> people) {
  PeopleSheetDeps d;
  d.api = &apiClient();
  d.title = std::move(title);
  d.people = std::move(people);
  // The sheet stays open under the pushed page; the own row opens nothing.
  d.openUser = [](const UserSummary& u) { pushUserProfile(profileHandleOf(u.username, u.id), u); };
  d.searchOnType = !isTestBinding();
  showProfilePeopleSheet(ctx, std::move(d));
}

void openFollowingSheet(kit::BuildContext& ctx, std::vector<UserSummary> users,
                        std::vector<FollowedArtistRef> artists) {
  FollowingSheetDeps d;
  d.users = std::move(users);
  d.artists = std::move(artists);
  d.openUser = [](const UserSummary& u) { pushUserProfile(profileHandleOf(u.username, u.id), u); };
  // No shell is passed in here, so it is looked up from the opener's context; if none is found,
  // artists open on a pushed page.
  d.openArtist = artistOpener(desktopNavOf(ctx));
  if (!isTestBinding()) d.artistAvatar = artistAvatar;
  showFollowingSheet(ctx, std::move(d));
}

}  // namespace zevo::ui
