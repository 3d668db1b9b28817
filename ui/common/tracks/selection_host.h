#pragma once
// The seam of pages whose tracks can be selected: the page hands its body
// builder to the selection host the menus install (the selection, its
// floating bar of bulk actions, Back that clears it) and places the host's
// select-all toggle in its header. Without an installed host the body is
// built alone with no selection and the toggle takes no space.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/tracks/track_selection.h"

namespace zevo::ui {

using RemoveTracks = std::function<kit::Task<void>(std::vector<core::Track>)>;

struct PageShellHooksOptions {
  // The body; `selection` is null without a host.
  std::function<kit::ViewPtr(kit::BuildContext&, const std::shared_ptr<TrackSelection>& selection)>
      builder;
  // The tracks the selection works on (the page's listed tracks).
  std::function<std::vector<core::Track>()> tracks;
  bool showBar = true;
  RemoveTracks onRemove;  // empty: no delete button on the bar
};

struct SelectionHostViews {
  std::function<kit::ViewPtr(PageShellHooksOptions)> host;
  std::function<kit::ViewPtr(std::shared_ptr<TrackSelection>)> selectAllToggle;
  std::function<kit::ViewPtr(std::shared_ptr<TrackSelection>, RemoveTracks)> selectionBar;
};
// Filled once by the menus.
SelectionHostViews& selectionHostViews();

// The installed host around the page's body.
kit::ViewPtr selectablePage(PageShellHooksOptions options);
// The installed select-all toggle; nothing without a host or selection.
kit::ViewPtr selectAllButton(std::shared_ptr<TrackSelection> selection);
// The installed selection bar, for a page that places it itself (showBar
// off) below its list rather than over it; nothing without a host, a
// selection or a selected track.
kit::ViewPtr selectionBarFor(std::shared_ptr<TrackSelection> selection, RemoveTracks onRemove);

}  // namespace zevo::ui
