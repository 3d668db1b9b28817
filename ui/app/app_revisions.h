#pragma once
// The process-wide revision counters that screens follow to reload: each is
// raised by one after a change of its data, and the sync wiring raises them
// after it applied a pulled document. Also the seam through which a change
// asks for a sync pass. Main thread only.

#include <functional>

#include "toolkit/async/listenable.h"

namespace zevo::ui {

// Playlists or favourites changed.
inline kit::ValueNotifier<int>& libraryRevision() {
  static kit::ValueNotifier<int> v{0};
  return v;
}
// Favourites changed.
inline kit::ValueNotifier<int>& favouritesRevision() {
  static kit::ValueNotifier<int> v{0};
  return v;
}
// The listening history changed.
inline kit::ValueNotifier<int>& listenStatsRevision() {
  static kit::ValueNotifier<int> v{0};
  return v;
}
// A sync pass applied remote documents.
inline kit::ValueNotifier<int>& syncRevision() {
  static kit::ValueNotifier<int> v{0};
  return v;
}
// Profile-visible data changed.
inline kit::ValueNotifier<int>& profileRevision() {
  static kit::ValueNotifier<int> v{0};
  return v;
}

inline void raiseRevision(kit::ValueNotifier<int>& revision) { revision.set(revision.value() + 1); }

// Installed by the sync service; until then (and while signed out) a sync
// request does nothing.
inline std::function<void()>& scheduleSyncHook() {
  static std::function<void()> hook;
  return hook;
}
// Asks for a sync pass with the default delay; never throws.
inline void scheduleSync() {
  try {
    if (auto& hook = scheduleSyncHook()) hook();
  } catch (...) {
  }
}

}  // namespace zevo::ui
