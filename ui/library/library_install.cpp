/*
 * Hands the library's pages and data to the shell by filling slots, ports and hooks with functions
 * that run later, when the shell, the sidebar or the sync service calls them. The shared tile
 * layout ties these parts together: the sidebar reads its order, sync replaces or resets its
 * content, and its own changes ask sync for a pass. The library slot must be filled after an
 * earlier downloads page took it, because that page's factory is read from the slot before it is
 * overwritten.
 */
#include "ui/library/library_install.h"

#include "toolkit/async/task.h"
#include "ui/base/app_ports.h"
#include "ui/base/app_revisions.h"
#include "ui/catalogue/pages/page_sources.h"
#include "ui/library/library_data.h"
#include "ui/library/library_page.h"
#include "ui/library/playlist_page.h"
#include "ui/library/playlist_share.h"
#include "ui/library/shared_playlist_page.h"
#include "ui/library/tiles_layout.h"
#include "ui/service/sync/sync_service.h"
#include "ui/shell/frame/playlists_read.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {
namespace {

// The load is awaited before the order is read, so the caller does not get the order of a layout
// that is still unread.
kit::Task<std::vector<std::string>> tileOrder() {
  TilesLayout& layout = TilesLayout::shared();
  co_await layout.load();
  co_return layout.order;
}

// Takes the id by value because the coroutine may still be waiting after the caller's string is
// gone. A failed removal is dropped: the task is spawned and nobody awaits it.
kit::Task<void> removeTileQuietly(std::string id) {
  try {
    co_await TilesLayout::shared().removeTile(std::move(id));
  } catch (...) {
  }
}

// The revision is bumped after the document is applied, so pages that listen to it reload with the
// new layout; bumped earlier, they could read the old one.
kit::Task<void> applyTilesLayout(std::string text) {
  co_await TilesLayout::shared().applySyncDocument(std::move(text));
  bump(libraryRevision());
}

}  // namespace

void wireTilesLayoutSync(SyncService& sync) {
  // The callback keeps a reference to the service, so the service must live as long as the shared
  // layout can report changes.
  TilesLayout::shared().onChanged = [&sync] { sync.scheduleSync(); };
  sync.hooks.applyTilesLayoutJson = applyTilesLayout;
  sync.hooks.resetTilesLayout = [] { TilesLayout::shared().reset(); };
}

void installLibraryPages(ShellSlots& slots) {
  // The album sheet's "open the playlist" pushes the library's playlist page.
  pageSources().pushPlaylistPage = [](std::string id) {
    // The navigator is looked up at each call. False tells the caller that no page was pushed.
    NavigatorPort* n = appPorts().navigator;
    if (!n || !n->ready()) return false;
    n->pushPage([id] { return playlistPage(id); });
    return true;
  };
  // A downloads page installed earlier in the library slot keeps
  // "__downloads__".
  ShellPageFactory earlier = slots.pageFor(DesktopNavTab::library);
  slots.pageFor(DesktopNavTab::library) = [earlier](const ShellPageArgs& args) -> kit::ViewPtr {
    std::optional<std::string> id;
    if (!args.record.collectionId.empty()) id = args.record.collectionId;
    std::function<kit::ViewPtr()> downloads;
    // A page from the hooks wins over the earlier slot's factory; with neither, the function stays
    // empty and the library page shows a bare title.
    if (const auto& page = libraryDownloadsHooks().page) {
      downloads = [page, args] { return page(args); };
    } else if (earlier) {
      downloads = [earlier, args] { return earlier(args); };
    }
    return libraryPage(args.nav, false, std::move(id), std::move(downloads));
  };
  slots.pageFor(DesktopNavTab::favorites) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return libraryPage(args.nav, true, std::nullopt);
  };

  slots.pageFor(DesktopNavTab::sharedPlaylist) = [](const ShellPageArgs& args) -> kit::ViewPtr {
    return sharedPlaylistPage(args.nav, args.record.sharedCode);
  };
  slots.sharedPlaylistPage = [](const std::string& code) -> kit::ViewPtr {
    return publicPlaylistPage(code);
  };

  PlaylistBackend& playlists = playlistBackend();
  playlists.tileOrder = tileOrder;
  playlists.removeTile = [](const std::string& id) { kit::spawn(removeTileQuietly(id)); };
  // Set only when empty, so a scheduler put in earlier stays.
  if (!playlists.scheduleSync) playlists.scheduleSync = [] { scheduleSync(); };
  // The sidebar's "Поделиться": no share sheet here, the text is copied and
  // the notice goes to the root view.
  playlists.share = [](kit::BuildContext& ctx, const core::Playlist& p) {
    ShareOutlet out;
    out.clipboard = &kit::focusManagerOf(ctx).clipboard();
    out.say = [](std::string text, std::string, std::function<void()>) {
      if (NoticePort* n = appPorts().notices) n->showNotice(text, 4);
    };
    kit::spawn(sharePlaylistText(std::move(out), p));
  };

  wireTilesLayoutSync(syncService());

  addUserStateReset([]() -> kit::Task<void> {
    libraryCache().clear();
    forgetPlaylistsRead();
    TilesLayout::shared().reset();
    forgetPlaylistPageLists();
    co_return;
  });
}

}  // namespace zevo::ui
