#pragma once
// The library page ("Медиатека") of the tabs library and favorites: the
// root view (favourites and every local playlist as tiles, in a grid or a
// list, and the matching tracks while the shell's search field holds a
// query), the collection view of the favourites or one playlist, and the
// downloads page in place for "__downloads__". Its data comes from the
// native library and the tile layout; it reloads 80 ms after a change of
// favourites, playlists or synced documents. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/common/tracks/shared_track_list.h"

namespace zevo::ui {

struct ShellPageArgs;

// What the library takes of the downloads module; each member may stay
// empty (nothing is downloaded, the downloads page shows its frame).
struct LibraryDownloadsHooks {
  // Keys (source ":" id) of every downloaded track.
  std::function<kit::Task<std::set<std::string>>()> downloadedKeys;
  // Raised after each change of the downloads; must live for the process.
  const kit::Listenable* revision = nullptr;
  // The downloads page shown inside the library tab.
  std::function<kit::ViewPtr(const ShellPageArgs&)> page;
  // Downloads the collection's tracks as the job `key`; messages go to the
  // screen of `ctx` while `alive` lives. Empty: no download entries.
  std::function<kit::Task<void>(kit::BuildContext& ctx, std::weak_ptr<const void> alive,
                                std::string name, std::string key, std::vector<core::Track> tracks)>
      downloadCollection;
  // Asks, then removes the downloads of the collection's tracks; the same
  // screen rules. Empty: no removal entry.
  std::function<kit::Task<void>(kit::BuildContext& ctx, std::weak_ptr<const void> alive,
                                std::string name, std::vector<core::Track> tracks)>
      removeCollectionDownloads;
  // The offline button of a collection's header (`size` square). Empty:
  // none.
  std::function<kit::ViewPtr(std::string id, std::string name, SharedTrackList tracks, double size)>
      offlineButton;
};
LibraryDownloadsHooks& libraryDownloadsHooks();

class LibraryPage : public kit::StatefulView {
 public:
  DesktopNavState* nav = nullptr;
  bool favourites = false;
  std::optional<std::string> collectionId;
  // The downloads page for "__downloads__" (from the page slot's args).
  std::function<kit::ViewPtr()> downloadsPage;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr libraryPage(DesktopNavState* nav, bool favourites,
                         std::optional<std::string> collectionId,
                         std::function<kit::ViewPtr()> downloadsPage = {});

}  // namespace zevo::ui
