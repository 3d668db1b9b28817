/*
 * Turns a snapshot of playlists and favourites into what a library page shows: tiles in order,
 * search results, counts, offline marks, grid sizes and duration text. The cache keeps the current
 * snapshot together with a sorted lookup over its favourites. Searches expect a query already
 * passed through libraryQuery, and playlist lookups expect indexPlaylists to have run on the
 * snapshot.
 */
#include "ui/library/library_data.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "ui/base/i18n/translate.h"
#include "ui/common/matching/text_match.h"
#include "ui/library/tiles_layout.h"

namespace zevo::ui {

// Must run again after playlists changes. If two playlists share an id, the later one wins.
void LibrarySnapshot::indexPlaylists() {
  playlistIndex.clear();
  for (std::size_t i = 0; i < playlists.size(); ++i) playlistIndex[playlists[i].id] = i;
}

// The range check covers an index built for a longer list. The result points into playlists, so it
// must not outlive that list.
const core::Playlist* LibrarySnapshot::playlistById(std::string_view id) const {
  auto it = playlistIndex.find(id);
  return it == playlistIndex.end() || it->second >= playlists.size() ? nullptr
                                                                     : &playlists[it->second];
}

// Sorts positions rather than tracks, leaving the shared list untouched. The order, source and
// then id, must stay the one contains() searches by.
FavouriteKeys::FavouriteKeys(SharedTrackList favourites) : favourites_(std::move(favourites)) {
  const auto& list = favourites_.list();
  byKey_.resize(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) byKey_[i] = static_cast<std::uint32_t>(i);
  std::sort(byKey_.begin(), byKey_.end(), [&](std::uint32_t a, std::uint32_t b) {
    return std::tie(list[a].source, list[a].id) < std::tie(list[b].source, list[b].id);
  });
}

bool FavouriteKeys::contains(std::string_view key) const {
  // "source:id"; the sources hold no ':'.
  const auto colon = key.find(':');
  if (colon == std::string_view::npos) return false;
  using Parts = std::pair<std::string_view, std::string_view>;
  // Splits at the first colon, so an id may hold more of them: "a:b:c" is source "a" and id "b:c".
  const Parts wanted(key.substr(0, colon), key.substr(colon + 1));
  const auto& list = favourites_.list();
  auto at = std::lower_bound(
      byKey_.begin(), byKey_.end(), wanted,
      [&](std::uint32_t i, const Parts& w) { return Parts(list[i].source, list[i].id) < w; });
  return at != byKey_.end() && Parts(list[*at].source, list[*at].id) == wanted;
}

LibraryCache& LibraryCache::operator=(LibrarySnapshot snapshot) {
  // The same shared favourites as before keep the keys worked out for them.
  if (!keys_->favourites().sameAs(snapshot.favourites) || snapshot.favourites.empty())
    keys_ = std::make_shared<const FavouriteKeys>(snapshot.favourites);
  // The move comes last because the favourites are compared and copied from snapshot above. A new
  // object is made instead of changing the old one, so whoever shares the old one sees no change.
  snapshot_ = std::make_shared<const LibrarySnapshot>(std::move(snapshot));
  return *this;
}

void LibraryCache::clear() {
  *this = LibrarySnapshot{};
}

LibraryCache& libraryCache() {
  static LibraryCache cache;
  return cache;
}

std::string collectionDurationText(const std::vector<core::Track>& tracks) {
  double sum = 0;
  for (const core::Track& t : tracks)
    if (t.duration_sec > 0 && std::isfinite(t.duration_sec)) sum += t.duration_sec;
  // Rounds the sum once, not each track. For example, 3725.4 s becomes 3725, so h is 1 and m is 62
  // % 60 = 2; a total of 59 s reads as 0 minutes.
  const long long total = std::llround(sum);
  const long long h = total / 3600, m = total / 60 % 60;
  const bool ru = i18n::uiLanguage().value() == "ru";
  if (h == 0) return std::to_string(m) + (ru ? " мин" : " min");
  return std::to_string(h) + (ru ? " ч " : " h ") + std::to_string(m) + (ru ? " мин" : " min");
}

std::string libraryQuery(std::string_view query) {
  return lowerText(trimText(query));
}

bool trackMatchesQuery(const core::Track& track, std::string_view query) {
  const std::string q = libraryQuery(query);
  if (q.empty()) return true;
  return lowerText(track.title).find(q) != std::string::npos ||
         lowerText(track.artist).find(q) != std::string::npos;
}

// q must be trimmed and in lower case already, since the names are lowered here but q is compared
// as it stands. An empty q matches even an unknown id.
bool tileMatchesQuery(std::string_view id, std::string_view q, const LibrarySnapshot& data) {
  if (q.empty()) return true;
  auto anyTrack = [&](const std::vector<core::Track>& tracks) {
    return std::any_of(tracks.begin(), tracks.end(),
                       [&](const core::Track& t) { return trackMatchesQuery(t, q); });
  };
  if (id == kFavouritesTileId) {
    const std::string title = lowerText(i18n::translate("Любимые треки"));
    // The two fixed words match in any interface language, so "fav" finds this tile under a
    // Russian title too.
    if (title.find(q) != std::string::npos || std::string("любимое").find(q) != std::string::npos ||
        std::string("favorites").find(q) != std::string::npos)
      return true;
    return anyTrack(data.favourites);
  }
  const core::Playlist* p = data.playlistById(id);
  if (!p) return false;
  if (lowerText(p->name).find(q) != std::string::npos) return true;
  return anyTrack(p->tracks);
}

std::vector<std::string> rootTileIds(const std::vector<std::string>& tileOrder,
                                     const LibrarySnapshot& data, std::string_view q) {
  // A non-empty order is used as it is: playlists it lacks are not appended. Ids with no playlist
  // are dropped, and a repeated id keeps its first place.
  std::vector<std::string> candidates = tileOrder;
  if (candidates.empty()) {
    candidates.emplace_back(kFavouritesTileId);
    for (const auto& p : data.playlists) candidates.push_back(p.id);
  }
  std::vector<std::string> out;
  for (const auto& id : candidates) {
    if (id != kFavouritesTileId && !data.playlistById(id)) continue;
    if (std::find(out.begin(), out.end(), id) != out.end()) continue;
    if (tileMatchesQuery(id, q, data)) out.push_back(id);
  }
  return out;
}

// An empty query gives no tracks here, though it matches every known tile in rootTileIds.
// Favourites go first, so their copy of a track is the one kept.
std::vector<core::Track> libraryTrackResults(const LibrarySnapshot& data, std::string_view q) {
  std::vector<core::Track> out;
  if (q.empty()) return out;
  std::set<std::string> seen;
  auto take = [&](const std::vector<core::Track>& tracks) {
    for (const auto& t : tracks) {
      // The match is tested before the key is recorded, so a copy that does not match cannot hide
      // a later one that does.
      if (trackMatchesQuery(t, q) && seen.insert(t.key()).second) out.push_back(t);
    }
  };
  take(data.favourites);
  for (const auto& p : data.playlists) take(p.tracks);
  return out;
}

LibraryGrid libraryGrid(double available, double textScale) {
  if (!std::isfinite(available)) available = 0;
  if (!std::isfinite(textScale) || textScale <= 0) textScale = 1;
  // The floor of 120 keeps the cell width positive in a narrow or not yet measured space.
  const double w = std::max(120.0, available - 44);
  // Rounding up keeps a cell plus its spacing within 228 until the limit of 12 columns is reached;
  // beyond that the cells grow.
  const int columns = std::clamp(int(std::ceil((w + kLibraryGridSpacing) / 228)), 1, 12);
  LibraryGrid g;
  g.columns = columns;
  g.cellWidth = (w - (columns - 1) * kLibraryGridSpacing) / columns;
  // The text part grows with the text scale: a 200 wide cell at scale 1.5 is 200 + 69 + 16 = 285
  // high.
  g.cellHeight = g.cellWidth + 46 * textScale + 16;
  return g;
}

std::vector<std::pair<std::string, long long>> libraryCounts(const LibrarySnapshot& data) {
  std::vector<std::pair<std::string, long long>> counts;
  counts.emplace_back(kFavouritesTileId, (long long)data.favourites.size());
  for (const auto& p : data.playlists) {
    auto same = [&](const auto& c) { return c.first == p.id; };
    auto it = std::find_if(counts.begin(), counts.end(), same);
    if (it == counts.end()) {
      counts.emplace_back(p.id, (long long)p.tracks.size());
    } else {
      // A repeated id keeps its first place but takes the later count, in line with
      // indexPlaylists.
      it->second = (long long)p.tracks.size();
    }
  }
  return counts;
}

// Local tracks are passed over and do not count as downloaded: one local and one downloaded track
// give true, while an empty or wholly local list gives false.
bool tracksOffline(const std::vector<core::Track>& tracks,
                   const std::set<std::string>& downloaded) {
  bool any = false;
  for (const auto& t : tracks) {
    if (t.source == "local") continue;
    if (!downloaded.count(t.key())) return false;
    any = true;
  }
  return any;
}

std::set<std::string> offlineCollections(const LibrarySnapshot& data,
                                         const std::set<std::string>& downloaded) {
  std::set<std::string> out;
  if (tracksOffline(data.favourites, downloaded)) out.insert(std::string(kFavouritesTileId));
  for (const auto& p : data.playlists) {
    if (tracksOffline(p.tracks, downloaded)) out.insert(p.id);
  }
  return out;
}

}  // namespace zevo::ui
