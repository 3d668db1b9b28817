#include "ui/shell/search/unified_search_slot.h"

#include <vector>

#include "ui/base/app_revisions.h"
#include "ui/shell/frame/shell_playlists.h"
#include "ui/shell/search/unified_search_field.h"

namespace zevo::ui {
namespace {

class UnifiedSearchSlot final : public ShellSearchSlot {
 public:
  UnifiedSearchSlot(ShellSearchHandles handles, QuickSearchSources sources)
      : nav_(handles.nav),
        search_(
            *handles.nav, std::move(sources), processQuickSearchPlayer,
            QuickSearchField{handles.searchText, handles.searchFocus, handles.settingSearchText}) {
    search_.shellSubmit = handles.submitSearch;
    search_.shellClear = handles.clearSearch;
    if (handles.playlists) {
      search_.playlists = std::move(handles.playlists);
      return;
    }
    search_.playlists = [this] { return playlists_; };
    subs_.push_back(
        libraryRevision().listen([this] { reloadPlaylists(PlaylistsRead::ifChanged); }));
    subs_.push_back(syncRevision().listen([this] { reloadPlaylists(PlaylistsRead::ifChanged); }));
    reloadPlaylists(PlaylistsRead::fresh);
  }
  ~UnifiedSearchSlot() override { scope_.cancel(); }

  kit::ViewPtr field() override { return unifiedSearchField(search_); }
  // Always the panel: it shows nothing while closed and follows the state
  // by itself, so the shell need not rebuild when it opens. Its insets
  // follow the sidebar and the side panel (the shell rebuilds on them).
  kit::ViewPtr quickResults() override {
    return quickResultsLayer(
        search_, {.sidebarHidden = nav_->navHidden, .sidePanelAllowed = nav_->rightSideEnabled});
  }
  bool quickResultsOpen() const override { return search_.quickResults.value().open; }
  bool hasQuickContent() const override { return search_.quickResults.value().hasContent(); }
  void resetQuickResults() override { search_.resetQuickResults(); }

 private:
  // The sidebar's playlists with their tracks, for the local candidates.
  void reloadPlaylists(PlaylistsRead how) { scope_.spawn(loadPlaylists(how)); }
  kit::Task<void> loadPlaylists(PlaylistsRead how) {
    try {
      playlists_ = co_await readPlaylists(how);
    } catch (...) {
      co_return;  // keeps the previous list
    }
  }

  DesktopNavState* nav_;  // the shell's, which outlives the slot
  QuickSearch search_;
  OrderedPlaylists playlists_;
  std::vector<kit::Subscription> subs_;
  kit::TaskScope scope_;  // last: its chains die before the state they use
};

}  // namespace

std::unique_ptr<ShellSearchSlot> makeUnifiedSearchSlot(ShellSearchHandles handles,
                                                       QuickSearchSources sources) {
  return std::make_unique<UnifiedSearchSlot>(std::move(handles), std::move(sources));
}

void installUnifiedSearch(ShellSlots& slots) {
  slots.search = [](ShellSearchHandles handles) {
    return makeUnifiedSearchSlot(std::move(handles));
  };
}

}  // namespace zevo::ui
