#pragma once
// The favourites every screen shares: the one toggle every heart calls; the
// revision counter it is raised on (so every view showing a heart asks the
// library again) is in ui/base/app_revisions.h. Main thread only.

#include <functional>

#include "contract/track.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"
#include "ui/base/app_revisions.h"

namespace zevo::ui {

// Adds the track to the native library's favourites, or removes it when it
// is one; answers the new state (true: now a favourite). Throws the
// binding's error when the library refuses. Does not raise the revision:
// the caller does, once its own view shows the answer.
kit::Task<bool> toggleFavourite(core::Track track);
// Runs after every successful toggle with the new state (My Wave's
// "like"/"unlike" feedback); empty until installed.
std::function<void(const core::Track&, bool liked)>& favouriteToggledHook();

}  // namespace zevo::ui
