#pragma once
// The library page's data rules, free of views: the process-wide caches of
// the last load, the query filter of tiles and tracks, the track results,
// the grid geometry, the counts handed to the tile order and the offline
// marks. Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/records.h"
#include "contract/track.h"
#include "ui/common/tracks/shared_track_list.h"

namespace zevo::ui {

// What the last reload found; a page made later starts from it.
struct LibrarySnapshot {
  SharedPlaylistList playlists;  // in the core's order, shared with the sidebar
  SharedTrackList favourites;    // in the core's order, shared with the home page
  // Each id's place in `playlists` (of the last playlist with it), so the
  // lookup by id keeps no second copy of every playlist.
  std::map<std::string, std::size_t, std::less<>> playlistIndex;
  void indexPlaylists();
  const core::Playlist* playlistById(std::string_view id) const;
};
// Which tracks ("source:id") are among the favourites: the favourites'
// positions in their shared list, in the order of their keys, so thousands
// of favourites cost four bytes each here rather than a copy of every key.
class FavouriteKeys {
 public:
  FavouriteKeys() = default;
  explicit FavouriteKeys(SharedTrackList favourites);
  bool contains(std::string_view key) const;
  const SharedTrackList& favourites() const { return favourites_; }

 private:
  SharedTrackList favourites_;
  std::vector<std::uint32_t> byKey_;
};

// The library as last read, shared by the pages that open on it (none
// copies it) with the keys of its favourites, worked out when it is stored.
class LibraryCache {
 public:
  LibraryCache& operator=(LibrarySnapshot snapshot);
  void clear();
  const std::shared_ptr<const LibrarySnapshot>& snapshot() const { return snapshot_; }
  const std::shared_ptr<const FavouriteKeys>& favouriteKeys() const { return keys_; }

 private:
  std::shared_ptr<const LibrarySnapshot> snapshot_ = std::make_shared<const LibrarySnapshot>();
  std::shared_ptr<const FavouriteKeys> keys_ = std::make_shared<const FavouriteKeys>();
};
LibraryCache& libraryCache();

// The collection header's total length: the durations summed (one that is
// not a positive number counts as 0), rounded to the second, then whole
// hours and whole minutes ("1 ч 3 мин", "0 мин"; "min" and "h" in any
// language but Russian). Minutes are cut, never rounded: 90 s is "1 мин".
std::string collectionDurationText(const std::vector<core::Track>& tracks);

// Trimmed and lower-cased (Unicode).
std::string libraryQuery(std::string_view query);

// An empty query matches; else the title or the artist contains it.
bool trackMatchesQuery(const core::Track& track, std::string_view query);
// "__fav__" matches its translated title, "любимое", "favorites" or any of
// its tracks; a playlist its name or any of its tracks.
bool tileMatchesQuery(std::string_view id, std::string_view q, const LibrarySnapshot& data);

// The ids of the root view's tiles: the tile order (else favourites and the
// playlists in list order), without unknown playlists, filtered by q.
std::vector<std::string> rootTileIds(const std::vector<std::string>& tileOrder,
                                     const LibrarySnapshot& data, std::string_view q);
// The tracks of the favourites, then of each playlist, that match q, each
// key once (its first place); empty for an empty q.
std::vector<core::Track> libraryTrackResults(const LibrarySnapshot& data, std::string_view q);

// The tile grid in `available` px of width.
struct LibraryGrid {
  int columns = 1;
  double cellWidth = 0, cellHeight = 0;
};
inline constexpr double kLibraryGridSpacing = 18;
LibraryGrid libraryGrid(double available, double textScale);

// "__fav__" → favourites, then each playlist's id → its track count.
std::vector<std::pair<std::string, long long>> libraryCounts(const LibrarySnapshot& data);

// A list is offline when it has a track that is not "local" and every such
// track's key is downloaded.
bool tracksOffline(const std::vector<core::Track>& tracks, const std::set<std::string>& downloaded);
std::set<std::string> offlineCollections(const LibrarySnapshot& data,
                                         const std::set<std::string>& downloaded);

}  // namespace zevo::ui
