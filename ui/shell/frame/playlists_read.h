#pragma once
// The playlists as the core holds them, read once for everyone who asks at
// the same point of the library's history. The sidebar, the home tiles, the
// library, the search, the profile and the account read them each on their
// own; with a long playlist each read costs the core a decode of every
// track and the UI a copy of them all, so readers asking together share one
// read, and a reader that only follows changes reuses the last one while no
// playlist or sync revision moved since (a like changes the favourites, not
// the playlists). Main thread only.

#include <vector>

#include "contract/records.h"
#include "toolkit/async/task.h"
#include "ui/common/tracks/shared_track_list.h"

namespace zevo::ui {

enum class PlaylistsRead {
  // Opening a page: what the core holds now (a read already under way at
  // the same revisions is shared).
  fresh,
  // Following a change: the last read while neither libraryRevision nor
  // syncRevision moved since it started and something still holds it,
  // else as `fresh`.
  ifChanged,
};

// The playlists of one read of the core, shared: a list equal to the one an
// earlier read gave, while anything still holds that one, comes back as the
// same copy, so a long playlist lives once however many pages show it.
SharedPlaylistList sharePlaylists(std::vector<core::Playlist> fresh);

// The playlists through playlistBackend().myPlaylists (fails as it does),
// shared as sharePlaylists shares them: an answer equal to the list still
// held comes back as that list. A long list is compared, and a replaced
// one freed, off the main loop.
kit::Task<SharedPlaylistList> readPlaylists(PlaylistsRead how = PlaylistsRead::fresh);

// Forgets the last read (a user-state reset: the next user's reads start
// afresh).
void forgetPlaylistsRead();

}  // namespace zevo::ui
