/*
 * Fills the library tab's download hooks and the startup and sign-out hooks with functions that
 * forward to OfflineStore or the downloads page. Nothing is downloaded during the call itself: it
 * stores callables, and the store is reached when one of them runs. Context and liveness token are
 * joined into an ActionScope at that moment.
 */
#include "ui/downloads/downloads_module.h"

#include "ui/base/app_ports.h"
#include "ui/downloads/download_button.h"
#include "ui/downloads/downloads_page.h"
#include "ui/downloads/offline_store.h"
#include "ui/downloads/playlist_offline_button.h"
#include "ui/library/library_page.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

// Drops the bool so that a confirm task fits the hook's Task<void>. The task is taken by value, so
// this coroutine owns it until it has finished.
kit::Task<void> ignoreAnswer(kit::Task<bool> task) {
  co_await std::move(task);
}

}  // namespace

void installDownloadsModules(AfterFirstFrame afterFirstFrame) {
  // The library tab shows the downloads page for "__downloads__" and marks
  // what is downloaded.
  LibraryDownloadsHooks& library = libraryDownloadsHooks();
  library.downloadedKeys = [] { return OfflineStore::instance().downloadedKeys(); };
  // The hook keeps an address, so the revision object has to outlive the library tab's use of it.
  library.revision = &downloadsRevision();
  library.page = [](const ShellPageArgs& args) { return downloadsPage(args.nav); };
  library.downloadCollection = [](kit::BuildContext& ctx, std::weak_ptr<const void> alive,
                                  std::string name, std::string key,
                                  std::vector<core::Track> tracks) {
    return OfflineStore::instance().downloadCollection(
        ActionScope::of(ctx, std::move(alive)), std::move(name), std::move(key), std::move(tracks));
  };
  library.removeCollectionDownloads = [](kit::BuildContext& ctx, std::weak_ptr<const void> alive,
                                         std::string name,
                                         std::vector<core::Track> tracks) -> kit::Task<void> {
    return ignoreAnswer(confirmRemoveCollectionDownloads(ActionScope::of(ctx, std::move(alive)),
                                                         std::move(name), std::move(tracks)));
  };
  library.offlineButton = [](std::string id, std::string name, SharedTrackList tracks,
                             double size) {
    return playlistOfflineButton(
        {.id = std::move(id), .name = std::move(name), .tracks = std::move(tracks), .size = size});
  };
  // An empty afterFirstFrame is allowed: the store then starts as soon as the hook is called.
  startupHooks().startOfflineStore = [afterFirstFrame] {
    auto start = [] { kit::spawn(OfflineStore::instance().startAutoOffline()); };
    if (afterFirstFrame) {
      afterFirstFrame(start);
    } else {
      start();
    }
  };
  // A sign-out leaves no key set or job of the last user.
  addUserStateReset([]() -> kit::Task<void> {
    // ifMade() keeps a sign-out from creating a store merely to clear it.
    if (OfflineStore* store = OfflineStore::ifMade()) store->invalidateDownloadedKeys();
    co_return;
  });
}

}  // namespace zevo::ui
