#pragma once
// The one-track download actions: download, re-download and delete, with
// the process-wide set of keys whose download runs now. Each reports
// through the scope it was given and bumps downloadsRevision so that every
// open view follows. Main thread only.

#include <set>
#include <string>

#include "contract/track.h"
#include "toolkit/async/task.h"
#include "ui/downloads/action_scope.h"

namespace zevo::ui {

class OfflineStore;

// Keys (source ":" id) whose startTrackDownload runs.
const std::set<std::string>& downloadingKeys();

// Downloads one track; a second call while it runs does nothing.
kit::Task<void> startTrackDownload(ActionScope scope, core::Track track);
// Fetches it again; the old file plays on if the new download fails.
kit::Task<bool> redownloadTrack(OfflineStore& store, ActionScope scope, core::Track track);
// Removes the file, the listing line, the index entry and the track's
// recorded Music-folder copies; reports nothing; always bumps.
kit::Task<void> deleteDownload(core::Track track);
// Asks "Удалить загрузку?" first.
kit::Task<void> confirmDeleteDownload(ActionScope scope, core::Track track);

}  // namespace zevo::ui
