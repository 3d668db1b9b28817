#pragma once
// The favourites every screen shares: the process-wide revision counter
// (raised by one after each change, so every view showing a heart asks the
// library again) and the one toggle every heart calls. Main thread only.

#include <functional>

#include "contract/track.h"
#include "toolkit/async/listenable.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

kit::ValueNotifier<int>& favouritesRevision();

// Adds the track to the native library's favourites, or removes it when it
// is one; answers the new state (true: now a favourite). Throws the
// binding's error when the library refuses. Does not raise the revision:
// the caller does, once its own view shows the answer.
kit::Task<bool> toggleFavourite(core::Track track);
// Runs after every successful toggle with the new state (My Wave's
// "like"/"unlike" feedback); empty until installed.
std::function<void(const core::Track&, bool liked)>& favouriteToggledHook();

}  // namespace zevo::ui
