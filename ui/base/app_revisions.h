#pragma once
// Process-wide counters the shell follows: raised by one after a change of
// playlists or favourites (libraryRevision), after a sync pass applied
// remote documents (syncRevision), after a change of profile-visible data
// (profileRevision); the unread notification count; and the rewind signal
// of the seek-back shortcut. Main thread only.

#include "toolkit/async/listenable.h"

namespace zevo::ui {

kit::ValueNotifier<int>& libraryRevision();
// A favourite was added or removed (ui/common/tracks/favourites.h toggles).
kit::ValueNotifier<int>& favouritesRevision();
// The listening history changed.
kit::ValueNotifier<int>& listenStatsRevision();
kit::ValueNotifier<int>& syncRevision();
// A download was added or removed anywhere (the offline store's).
kit::ValueNotifier<int>& downloadsRevision();
kit::ValueNotifier<int>& profileRevision();
kit::ValueNotifier<int>& unreadNotificationsCount();
// Raised once per seek-back step; the desktop player plays its reverse
// companion animation on it.
kit::ValueNotifier<int>& rewindSignal();

// Raises a revision counter by one.
inline void bump(kit::ValueNotifier<int>& revision) { revision.set(revision.value() + 1); }

}  // namespace zevo::ui
