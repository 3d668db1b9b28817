/*
 * Starts the playlist and favourites reads side by side, turns a failed read into an empty list,
 * and joins the two into one indexed snapshot. The favourites come through a table of replaceable
 * functions, which is filled with the native calls on first use.
 */
#include "ui/library/library_backend.h"

#include "toolkit/async/completer.h"
#include "ui/base/native/core_api.h"
#include "ui/common/tracks/favourites.h"
#include "ui/shell/frame/shell_playlists.h"

namespace zevo::ui {
namespace {

kit::Task<std::vector<core::Track>> nativeFavourites() {
  co_return co_await native::favoriteTracks();
}

kit::Task<void> nativeRemove(std::string playlistId, std::string source, std::string id) {
  co_await native::removeFromPlaylist(playlistId, source, id);
}

// Takes the function by value, so the coroutine frame keeps its own copy while suspended. An unset
// function gives T{}, as a throwing one does.
template <class T>
kit::Task<T> orEmpty(std::function<kit::Task<T>()> call) {
  try {
    if (call) co_return co_await call();
  } catch (...) {
  }
  co_return T{};
}

kit::Task<SharedPlaylistList> playlistsOrNone(PlaylistsRead how) {
  try {
    co_return co_await readPlaylists(how);
  } catch (...) {
  }
  co_return SharedPlaylistList();
}

}  // namespace

LibraryBackend& libraryBackend() {
  static LibraryBackend b = [] {
    LibraryBackend d;
    d.favoriteTracks = nativeFavourites;
    d.toggleFavourite = toggleFavourite;
    d.removeFromPlaylist = nativeRemove;
    return d;
  }();
  return b;
}

kit::Task<LibrarySnapshot> loadLibrarySnapshot(PlaylistsRead how) {
  kit::Future<SharedPlaylistList> playlists = kit::start(playlistsOrNone(how));
  kit::Future<std::vector<core::Track>> favourites =
      kit::start(orEmpty(libraryBackend().favoriteTracks));
  LibrarySnapshot s;
  s.playlists = co_await std::move(playlists);
  s.favourites = shareFavourites(co_await std::move(favourites));
  // The index holds positions in playlists, so it is built after that list is assigned.
  s.indexPlaylists();
  co_return s;
}

}  // namespace zevo::ui
