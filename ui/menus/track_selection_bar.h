#pragma once
// The bulk actions of a selection of tracks: the floating bar (close, the
// count, play next, add to queue, add to a playlist, like, unlike and, where
// the page can remove tracks, delete), the select-all toggle, the shared
// step that asks, acts, clears and reports, and the page host that shows
// the bar while anything is selected and turns Back into clearing it.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/tracks/selection_host.h"
#include "ui/common/tracks/track_selection.h"
#include "ui/downloads/action_scope.h"

namespace zevo::ui {

// The bar's square buttons by the width left for the row: 28, 31, 34, 37 or
// 42 px (the width less the margins, at least 200).
double selectionButtonSize(double availableWidth);

// Takes the selected tracks; with a confirmation message ({n}: the count
// label) asks first; runs the action; clears the selection and shows the
// done text ({n} likewise) on success, "Не получилось" on failure (the
// selection stays).
kit::Task<void> runBulkAction(ActionScope scope, TrackSelection& selection,
                              std::function<kit::Task<void>(std::vector<core::Track>)> action,
                              std::string doneText, std::string confirmTitle = {},
                              std::string confirmMessage = {});

// The six actions of the bar.
kit::Task<void> likeSelection(ActionScope scope, TrackSelection& selection);
kit::Task<void> unlikeSelection(ActionScope scope, TrackSelection& selection);
kit::Task<void> removeSelection(ActionScope scope, TrackSelection& selection, RemoveTracks remove);
kit::Task<void> queueSelection(ActionScope scope, TrackSelection& selection, bool inRoom);
kit::Task<void> playSelectionNext(ActionScope scope, TrackSelection& selection, bool inRoom);
kit::Task<void> addSelectionToPlaylist(ActionScope scope, TrackSelection& selection,
                                       bool desktopShell);

struct TrackSelectionBarOptions {
  std::shared_ptr<TrackSelection> selection;
  RemoveTracks onRemove;  // empty: no delete button
};
kit::ViewPtr trackSelectionBar(TrackSelectionBarOptions options);
kit::ViewPtr selectAllToggle(std::shared_ptr<TrackSelection> selection);

// The page host: owns the page's selection, rebuilds the body on its
// changes, shows the bar over the bottom edge while something is selected
// (with showBar), and while something is selected a Back clears it instead
// of leaving the page. Installed as the pages' selection host.
kit::ViewPtr pageShellHooks(PageShellHooksOptions options);

}  // namespace zevo::ui
