/*
 * Connects the profile module to the rest of the program by filling its global tables of callbacks
 * in one call. The tables for the environment and the data sources feed the loader, the action
 * table feeds the pages, and the shell slots make a page when it is opened. Most entries are thin
 * forwards to the native core, the service client or a dialog, so the pages themselves name no
 * service. Realtime, sync and artist pictures stay unset under a test binding, and the pages have
 * to allow for empty entries. The last entry empties the per-user caches when the user state is
 * reset.
 */
#include "ui/profile/profile_modules.h"

#include "ui/account/avatar_menu.h"
#include "ui/account/desktop_account_page.h"
#include "ui/account/profile_data/profile_loader.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/artist_avatars.h"
#include "ui/base/deep_link.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/memory_profile.h"
#include "ui/base/native/core_api.h"
#include "ui/base/settings_store.h"
#include "ui/base/theme_preset_choice.h"
#include "ui/library/shared_playlist_data.h"
#include "ui/menus/track_actions.h"
#include "ui/profile/profile_backdrop.h"
#include "ui/profile/profile_edit_dialog.h"
#include "ui/profile/profile_page.h"
#include "ui/profile/profile_pictures.h"
#include "ui/profile/showcase_editor.h"
#include "ui/profile/user_profile_page.h"
#include "ui/service/api_client.h"
#include "ui/service/realtime/realtime_client.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/sync_hooks.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/frame/playlists_read.h"
#include "ui/shell/frame/shell_slots.h"
#include "ui/shell/search/listen_history_reader.h"
#include "ui/social/friends_service.h"
#include "ui/social/room_session.h"
#include "ui/social/social_openers.h"
#include "ui/social/user_page_opener.h"
#include "ui/stats/listen_stats.h"
#include "ui/stats/week_summary.h"

namespace zevo::ui {
namespace {

// The reference is taken by value so that it lives in the coroutine's frame while the core works
// on its fields; a reference parameter could dangle once the caller has returned.
kit::Task<core::Track> linkTrack(ProfileTrack r) {
  co_return co_await native::trackFromLink(r.source, r.id, r.title, r.artist, r.artwork);
}

// Runs detached through kit::spawn, so a failure has nobody to go to and ends here in silence. The
// player port is looked up after the track is resolved, which means a player that appeared during
// the wait is still used.
kit::Task<void> playReference(ProfileTrack r) {
  try {
    core::Track t = co_await linkTrack(std::move(r));
    if (PlayerPort* player = appPorts().player) co_await player->playSingle(std::move(t));
  } catch (...) {
  }
}

// The account page's way into the editor. It passes the bio but no banner, and it sets afterSave
// to start a sync pass, which the editor opened from the profile page leaves unset.
kit::Task<bool> editFromContext(kit::BuildContext& ctx, std::string bio) {
  ProfileEditDeps deps;
  deps.api = &apiClient();
  deps.settings = &nativeSettings();
  if (!isTestBinding()) deps.afterSave = [] { kit::spawn(syncService().syncNow()); };
  co_return co_await showDesktopProfileEditDialog(ctx, std::move(deps), std::move(bio));
}

}  // namespace

void installProfileModules() {
  ProfileEnv& env = profileEnv();
  env.api = &apiClient();
  env.settings = &nativeSettings();
  env.playlists = [] { return native::myPlaylists(); };
  env.sharePlaylist = [](core::Playlist p) {
    return apiSharePlaylist(apiClient(), p.id, p.name, p.tracks);
  };
  env.pendingFirstPassUser = [] { return syncService().pendingFirstPassUser(); };
  env.confirmedOwnerUser = [] { return syncService().confirmedOwnerUser(); };
  // Under a test binding these three hooks stay empty, so a caller tests them first, as the page
  // does with startSync before it publishes a showcase.
  if (!isTestBinding()) {
    env.subscribe = [](const std::string& topic) { realtimeClient().subscribe(topic); };
    env.unsubscribe = [](const std::string& topic) { realtimeClient().unsubscribe(topic); };
    env.startSync = [] { kit::spawn(syncService().syncNow()); };
  }
  // Read once, at installation; nothing here follows a later change of the client's base address.
  imageServiceBase() = apiClient().config().base_url;

  ProfileSources& src = profileSources();
  src.favourites = [] { return native::favoriteTracks(); };
  // Shared with the other pages; a page following a like reuses the last
  // read, since a like changes no playlist.
  src.playlists = [] { return readPlaylists(PlaylistsRead::ifChanged); };
  src.totals = [] { return native::statsSummary(); };
  src.topArtists = [](int limit) { return native::topArtists(std::uint32_t(limit)); };
  src.followedArtists = [] { return native::followedArtists(); };
  src.history = []() -> kit::Task<std::vector<ProfileHistoryEntry>> {
    std::vector<ListenedTrack> listened = co_await listenStats().loadListenHistory();
    std::vector<ProfileHistoryEntry> entries;
    entries.reserve(listened.size());
    for (ListenedTrack& l : listened) entries.push_back({std::move(l.track), l.atMs});
    co_return entries;
  };
  // Two sources are tried in turn: the week summary first, then the day statistics when the
  // summary yields nothing. An empty optional means that neither had an answer, which differs from
  // seven zero hours for a week without listening.
  src.weekHours = []() -> kit::Task<std::optional<std::vector<double>>> {
    auto summary = [] { return computeWeekSummary(nativeStatsSources()); };
    if (auto week = co_await tryAwait<WeekSummary>(summary); week)
      co_return std::vector<double>(week->hoursByDay.begin(), week->hoursByDay.end());
    auto days = [] { return loadDayStats(listenStats()); };
    if (auto d = co_await tryAwait<DayStats>(days); d && d->hoursByDay)
      co_return std::vector<double>(d->hoursByDay->begin(), d->hoursByDay->end());
    co_return std::nullopt;
  };
  src.dayParts = []() -> kit::Task<std::optional<std::vector<double>>> {
    auto days = [] { return loadDayStats(listenStats()); };
    if (auto d = co_await tryAwait<DayStats>(days); d && d->dayPartShares)
      co_return std::vector<double>(d->dayPartShares->begin(), d->dayPartShares->end());
    co_return std::nullopt;
  };
  src.trackFromLink = [](ProfileTrack r) { return linkTrack(std::move(r)); };
  if (!isTestBinding())
    src.artistAvatar = [](std::string name) -> kit::Task<std::optional<std::string>> {
      ArtistAvatars* avatars = artistAvatarResolver();
      // Throwing keeps "no resolver yet" apart from whatever the resolver itself answers about an
      // artist, so the caller need not take a missing resolver for an artist without a picture.
      if (!avatars) throw std::runtime_error("no artist avatars yet");
      co_return co_await avatars->resolve(std::move(name));
    };
  src.friendLists = [](bool allowStale, bool cachedOnly) -> kit::Task<FriendListsData> {
    FriendListsLoad how;
    how.allowStale = allowStale;
    how.cachedOnly = cachedOnly;
    FriendLists l;
    // The handler notes the kind of failure and the throw follows after it. With code "network"
    // the caller gets an exception; with another code `l` is still default-made and three empty
    // lists are returned. Exceptions of other types pass straight through.
    bool unreachable = false;
    try {
      l = co_await loadFriendLists(apiClient(), how);
    } catch (const ApiException& e) {
      // Only a service out of reach makes the page a saved copy; a refusal
      // is an empty list.
      unreachable = e.code() == "network";
    }
    if (unreachable) throw ApiException("network");
    co_return FriendListsData{std::move(l.friends), std::move(l.incoming), std::move(l.outgoing)};
  };

  ProfilePageActions& actions = profilePageActions();
  // One request serves both for sending a request and for accepting one. The page tells them apart
  // by the "state" field of the answer, so the answer is handed back whole. The handle is encoded
  // because it becomes a segment of the path.
  actions.respondFriendRequest = [](std::string handle) -> kit::Task<nlohmann::json> {
    co_return co_await apiClient().request("POST", "/api/friends/" + encodePathSegment(handle));
  };
  actions.removeFriend = [](std::string handle) -> kit::Task<void> {
    (void)co_await apiClient().request("DELETE", "/api/friends/" + encodePathSegment(handle));
  };
  actions.playTrack = [](ProfileTrack t) { kit::spawn(playReference(std::move(t))); };
  actions.room = [] { return &roomSession(); };
  actions.openFriends = [](kit::BuildContext& ctx, DesktopNavState* nav, ProfilePageData data,
                           int tab, std::function<void()> onChanged) {
    openFriendsDialog(ctx, nav, std::move(data), tab, std::move(onChanged));
  };
  actions.openPeople = [](kit::BuildContext& ctx, std::string title,
                          std::vector<UserSummary> people) {
    openPeopleSheet(ctx, std::move(title), std::move(people));
  };
  actions.openFollowing = [](kit::BuildContext& ctx, std::vector<UserSummary> users,
                             std::vector<FollowedArtistRef> artists) {
    openFollowingSheet(ctx, std::move(users), std::move(artists));
  };
  actions.openRoom = [](kit::BuildContext& ctx) { openRoomSheet(ctx); };
  actions.createPlaylist = [](kit::BuildContext& ctx) {
    // The lambda captures nothing and takes the scope as a parameter. Parameters are kept in the
    // coroutine's frame, while captures would sit in the temporary lambda object, which is gone
    // once this statement ends. The scope is also taken from `ctx` before the first suspension.
    kit::spawn([](ActionScope scope) -> kit::Task<void> {
      try {
        (void)co_await createPlaylistWithDialog(scope);
      } catch (...) {
        scope.show(i18n::translate(libraryWriteFailureText(
            "create playlist", std::current_exception(), "Не получилось создать плейлист")));
      }
    }(ActionScope::of(ctx)));
  };
  actions.openComments = [](kit::BuildContext& ctx, std::string handle,
                            std::function<void()> onChanged) {
    openCommentsList(ctx, std::move(handle), std::move(onChanged));
  };
  actions.commentsRevision = []() -> const kit::Listenable* {
    return &realtimeClient().commentsRevision;
  };
  actions.lastCommentsEvent = [] { return realtimeClient().commentsEvent.value(); };
  // Resolves to whether something was saved. No afterSave is set here: the page raises the profile
  // revision itself after a true answer, and its listeners reload.
  actions.editProfile = [](kit::BuildContext& ctx, std::string bio,
                           std::optional<std::string> banner) -> kit::Task<bool> {
    ProfileEditDeps deps;
    deps.api = &apiClient();
    deps.settings = &nativeSettings();
    co_return co_await showProfileEditDialog(ctx, std::move(deps), std::move(bio),
                                             std::move(banner));
  };
  actions.editShowcase = [](kit::BuildContext& ctx, std::vector<core::Track> pinned,
                            std::vector<core::Track> favourites) {
    ShowcaseEditorDeps deps;
    deps.favourites = [] { return native::favoriteTracks(); };
    deps.history = [] { return readListenHistory(); };
    deps.search = [](std::string provider, std::string query) {
      return native::searchProvider(std::move(provider), std::move(query));
    };
    return showShowcaseEditor(ctx, std::move(pinned), std::move(favourites), std::move(deps));
  };
  accountAvatarCalls() = {.upload = [](ApiClient& api, std::string bytes) -> kit::Task<void> {
                            co_await uploadPicture(api, ProfilePicture::avatar, std::move(bytes));
                            // Reached only when the upload has succeeded, since a failure throws
                            // past it; the pages listening to this revision then reload with the
                            // new picture.
                            bump(profileRevision());
                          },
                          .remove = [](ApiClient& api) -> kit::Task<void> {
                            co_await deletePicture(api, ProfilePicture::avatar);
                            bump(profileRevision());
                          }};
  accountProfileEditor() = [](kit::BuildContext& ctx, std::string bio) {
    return editFromContext(ctx, std::move(bio));
  };

  ShellSlots& slots = shellSlots();
  // An empty handle asks for the own profile, while the userProfile tab below takes the handle
  // from the navigation record. Both hand over `nav`, which the page uses for going back and for
  // opening other tabs.
  slots.pageFor(DesktopNavTab::profile) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return profilePage({.handle = std::nullopt, .nav = args.nav});
  };
  slots.pageFor(DesktopNavTab::userProfile) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return profilePage({.handle = args.record.profileHandle, .nav = args.nav});
  };
  slots.profilePage = [](const std::string& handle) -> kit::ViewPtr {
    return userProfilePage(handle);
  };
  pushedUserProfilePage() = [](const std::string& handle,
                               const std::optional<UserSummary>& summary) -> kit::ViewPtr {
    return userProfilePage(handle, summary);
  };

  // A new accent reaches the service with the theme in the next sync pass
  // (PUT /api/me/theme carries the published accent).
  profileAccentHook() = [](std::string) { scheduleSync(); };
  clearProfileCacheHook() = [] { clearProfileCache(); };
  // These caches hold data of the account in use, so they are emptied together; one left out would
  // show the former user's data to the next one.
  addUserStateReset([]() -> kit::Task<void> {
    clearProfileCache();
    clearProfilePageCache();
    clearBackdropPaletteCache();
    artistAvatarCache().clear();
    co_return;
  });
}

}  // namespace zevo::ui
