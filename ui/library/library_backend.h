#pragma once
// The native calls behind the library page, replaceable by tests: the
// playlists come through playlistBackend() (ui/shell/frame/shell_playlists.h),
// the rest through these. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/task.h"
#include "ui/library/library_data.h"
#include "ui/shell/frame/playlists_read.h"

namespace zevo::ui {

struct LibraryBackend {
  std::function<kit::Task<std::vector<core::Track>>()> favoriteTracks;
  std::function<kit::Task<bool>(core::Track)> toggleFavourite;
  std::function<kit::Task<void>(std::string playlistId, std::string source, std::string id)>
      removeFromPlaylist;
};
LibraryBackend& libraryBackend();

// The playlists (readPlaylists `how`) and the favourites, asked for
// together; a failing call counts as an empty list.
kit::Task<LibrarySnapshot> loadLibrarySnapshot(PlaylistsRead how = PlaylistsRead::fresh);

}  // namespace zevo::ui
