/*
 * Builds the two dependency sets that the home page and the generated mixes run on, then hands the
 * shell one page factory for the home tab and one for the collection tab. Both sets are filled
 * first and shared as const afterwards, so the pages a factory makes read the same ones. The mix
 * set copies its notice and translation calls from the home set, which must have them by then. The
 * notice port and the avatar resolver are looked up at each use, so they may be absent during
 * installation.
 */
#include "ui/home/home_install.h"

#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/base/artist_avatars.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/native/core_api.h"
#include "ui/common/tracks/favourites.h"
#include "ui/home/home_page.h"
#include "ui/home/mix_page.h"
#include "ui/service/api_client.h"
#include "ui/service/service_context.h"
#include "ui/service/sync/sync_service.h"
#include "ui/social/friends_service.h"

namespace zevo::ui {

void installHomePage(ShellSlots& slots) {
  registerHomeReset();
  auto deps = std::make_shared<HomePageDeps>();
  deps->model.core = nativeHomeCore();
  // nativeHomeCore() leaves this call unset, and without it the model loads no friends.
  deps->model.core.friends = []() -> kit::Task<std::vector<UserSummary>> {
    FriendLists lists = co_await loadFriendLists(apiClient());
    co_return std::move(lists.friends);
  };
  deps->model.notice = [](const std::string& text, int seconds) {
    if (NoticePort* n = appPorts().notices) n->showNotice(text, seconds);
  };
  deps->model.translate = [](const std::string& s) { return i18n::translate(s); };
  deps->currentUser = &apiClient().currentUser();
  deps->resolveArtistAvatar = [](std::string name) -> kit::Task<std::optional<std::string>> {
    ArtistAvatars* avatars = artistAvatarResolver();
    if (!avatars) co_return std::nullopt;
    co_return co_await avatars->resolve(std::move(name));
  };
  auto mixDeps = std::make_shared<MixPageModel::Deps>();
  mixDeps->favoriteTracks = []() -> kit::Task<std::vector<Track>> {
    co_return co_await native::favoriteTracks();
  };
  mixDeps->toggleFavourite = [](Track t) { return toggleFavourite(std::move(t)); };
  mixDeps->createPlaylist = [](std::string name) -> kit::Task<core::Playlist> {
    co_return co_await native::createPlaylist(std::move(name));
  };
  mixDeps->addTracksToPlaylist = [](std::string id, std::vector<Track> tracks) -> kit::Task<void> {
    co_await native::addTracksToPlaylist(std::move(id), std::move(tracks));
  };
  // The bumped counter makes a shown HomeModel read its playlists again, so a saved mix appears
  // there.
  mixDeps->afterSave = [] {
    bump(libraryRevision());
    scheduleSync();
  };
  mixDeps->notice = deps->model.notice;
  mixDeps->translate = deps->model.translate;
  std::shared_ptr<const MixPageModel::Deps> sharedMix = mixDeps;
  deps->mixDeps = sharedMix;
  std::shared_ptr<const HomePageDeps> shared = deps;
  slots.pageFor(DesktopNavTab::home) = [shared](const ShellPageArgs& args) -> kit::ViewPtr {
    return std::make_shared<HomePage>(args.nav, shared);
  };
  // The collection tab shows a generated mix; any other payload is not ours.
  slots.pageFor(DesktopNavTab::collection) =
      [sharedMix](const ShellPageArgs& args) -> kit::ViewPtr {
    // The pointer form of any_cast gives null for an empty or foreign payload instead of throwing.
    const Mix* mix = args.nav ? std::any_cast<Mix>(&args.nav->collection) : nullptr;
    if (!mix) return nullptr;
    return std::make_shared<MixPage>(args.nav, *mix, sharedMix);
  };
}

}  // namespace zevo::ui
