/*
 * Owns the program's one room session and fills the slots and hooks through which the shell, the
 * search page and the menus reach the social pages. The page, the dialog and the sheet of the room
 * each get fresh dependencies over that same session, so they show the same room. Each hook looks
 * up the session or service client when it is called, not when it is installed. Ending a user's
 * session clears the room through a registered reset.
 */
#include "ui/account/account_views.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/base/memory_profile.h"
#include "ui/base/native/core_api.h"
#include "ui/base/notification_payloads.h"
#include "ui/catalogue/pages/page_sources.h"
#include "ui/menus/track_actions.h"
#include "ui/player/player_controller.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/sync_hooks.h"
#include "ui/shell/frame/nav_scope.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/social/friend_activity_tile.h"
#include "ui/social/friend_requests_dialog.h"
#include "ui/social/friends_service.h"
#include "ui/social/notifications_page.h"
#include "ui/social/profile_comments.h"
#include "ui/social/room_entry.h"
#include "ui/social/room_panel.h"
#include "ui/social/social_modules.h"
#include "ui/social/social_openers.h"

namespace zevo::ui {

RoomSession& roomSession() {
  // Built at first use and never deleted, so callbacks may hold its address until the process
  // ends.
  static auto* session = [] {
    RoomSession::Deps d;
    d.api = &apiClient();
    // Asked for at each use instead of being stored, so the session follows whichever player is
    // current.
    d.player = [] { return playerController(); };
    d.trackFromLink = [](core::Track r) -> kit::Task<core::Track> {
      co_return co_await native::trackFromLink(r.source, r.id, r.title, r.artist, r.artwork);
    };
    d.relatedTracks = [](core::Track t) -> kit::Task<std::vector<core::Track>> {
      co_return co_await native::relatedTracks(t.source, t.id);
    };
    auto* s = new RoomSession(std::move(d));
    // Set after construction because it is a member of the session, not one of its dependencies.
    // Without a notice port the room closes without a message.
    s->onClosed = [] {
      if (NoticePort* n = appPorts().notices) n->showNotice("Комната закрыта", 4);
    };
    return s;
  }();
  return *session;
}

namespace {

void profilesChanged() {
  // The cache is cleared before the revision moves; a view that reloads on the revision could
  // otherwise read the old profile again.
  if (auto& clear = clearProfileCacheHook()) clear();
  bump(profileRevision());
}

}  // namespace

RoomPanelDeps roomPanelDeps() {
  RoomPanelDeps d;
  d.session = &roomSession();
  d.api = &apiClient();
  d.favourites = []() -> kit::Task<std::vector<core::Track>> {
    co_return co_await native::favoriteTracks();
  };
  d.search = [](std::string q) -> kit::Task<std::vector<core::Track>> {
    co_return co_await native::searchProvider("all", std::move(q));
  };
  // Off under the test binding, so a test decides when the panel loads.
  d.loadOnOpen = !isTestBinding();
  return d;
}

void openFriendRequests(kit::BuildContext& ctx, std::function<void(const std::string&)> open) {
  FriendRequestsDialogDeps d;
  d.api = &apiClient();
  d.openProfile = std::move(open);
  d.profilesChanged = profilesChanged;
  d.searchOnType = !isTestBinding();
  showFriendRequestsDialog(ctx, std::move(d));
}

void installSocialPages() {
  ShellSlots& slots = shellSlots();
  slots.pageFor(DesktopNavTab::notifications) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    NotificationsPageDeps d;
    d.api = &apiClient();
    d.notificationsChanged = &realtimeClient().notificationsRevision;
    d.unreadCount = &unreadNotificationsCount();
    // Copied out of args, because the callbacks below outlive this call while args is just a
    // reference to the caller's object.
    DesktopNavState* nav = args.nav;
    d.joinRoom = [nav](const std::string& code) {
      // The shell and the code are passed as parameters, not captured: the lambda object is a
      // temporary that dies after this statement, while a coroutine's parameters live in its own
      // frame until the join is done.
      kit::spawn([](DesktopNavState* nav, std::string code) -> kit::Task<void> {
        const bool joined = co_await joinRoomByCode(roomSession(), code);
        // The tab changes after a successful join alone; a failed one leaves the user on the
        // notifications page.
        if (joined && nav) nav->select(DesktopNavTab::together);
      }(nav, code));
    };
    d.openProfile = [nav](const std::string& handle) {
      if (nav) nav->openUserProfile(handle);
    };
    d.openSharedPlaylist = [nav](const std::string& code) {
      if (nav) nav->openSharedPlaylist(code);
    };
    d.openFeedback = [](std::optional<long long> ticket) {
      // Does nothing while no feedback opener is set.
      if (const ShellFeedback& f = shellFeedback(); f.open) f.open(ticket);
    };
    d.profilesChanged = profilesChanged;
    d.loadOnOpen = !isTestBinding();
    return notificationsPage(std::move(d));
  };
  slots.pageFor(DesktopNavTab::together) = [](const ShellPageArgs&) -> kit::ViewPtr {
    return roomPanel(roomPanelDeps());
  };
  // The dialog and the sheet ask for the dependencies at every opening, so nothing from an earlier
  // opening is reused.
  roomDialogOpener() = [](kit::BuildContext& ctx) { showRoomPanelDialog(ctx, roomPanelDeps()); };
  roomSheetOpener() = [](kit::BuildContext& ctx) { openRoomSheet(ctx, 0); };
  roomJoiner() = [](std::string code) -> kit::Task<bool> {
    co_return co_await joinRoomByCode(roomSession(), std::move(code));
  };
  // The friends strip of the search page: the saved answer first, then
  // the network's.
  PageSources& sources = pageSources();
  sources.friendsActivity = [](FriendsRead read) -> kit::Task<std::optional<Json>> {
    ApiClient& api = apiClient();
    // Signed out, neither the saved answer nor the network is asked, so another session's friends
    // are not shown.
    if (!api.token()) co_return std::nullopt;
    // The cached read returns the stored body under the friends path and sends no request; any
    // other kind of read goes on to fetchFriends.
    if (read == FriendsRead::cached) co_return co_await api.etagCache().readBody(kFriendsPath);
    co_return co_await fetchFriends(api, false);
  };
  sources.friendTile = [](const Json& friendMap, std::function<void(std::string)> openProfile,
                          std::function<void(Json)> playAlong) {
    return friendActivityTile(friendMap, std::move(openProfile), std::move(playAlong));
  };
  registerCommentStateReset();
  trackActionDeps().inRoom = [] { return roomSession().inRoom(); };
  // Whatever ends the session (a sign-out, a 401) leaves the room here.
  addUserStateReset([]() -> kit::Task<void> {
    // clear() is not awaited, unlike the leave() of the sign-out hook in social_modules.cpp. After
    // a 401 that hook may not have run, so the local room state has to go here in any case.
    roomSession().clear();
    co_return;
  });
}

}  // namespace zevo::ui
