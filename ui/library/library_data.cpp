#include "ui/library/library_data.h"

#include <algorithm>
#include <cmath>

#include "ui/base/i18n/translate.h"
#include "ui/common/matching/text_match.h"
#include "ui/library/tiles_layout.h"

namespace zevo::ui {

void LibrarySnapshot::indexPlaylists() {
  playlistIndex.clear();
  for (std::size_t i = 0; i < playlists.size(); ++i) playlistIndex[playlists[i].id] = i;
}

const core::Playlist* LibrarySnapshot::playlistById(std::string_view id) const {
  auto it = playlistIndex.find(id);
  return it == playlistIndex.end() || it->second >= playlists.size() ? nullptr
                                                                     : &playlists[it->second];
}

LibraryCache& LibraryCache::operator=(LibrarySnapshot snapshot) {
  auto keys = std::make_shared<std::set<std::string>>();
  for (const auto& t : snapshot.favourites) keys->insert(t.key());
  snapshot_ = std::make_shared<const LibrarySnapshot>(std::move(snapshot));
  keys_ = std::move(keys);
  return *this;
}

void LibraryCache::clear() {
  *this = LibrarySnapshot{};
}

LibraryCache& libraryCache() {
  static LibraryCache cache;
  return cache;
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

bool tileMatchesQuery(std::string_view id, std::string_view q, const LibrarySnapshot& data) {
  if (q.empty()) return true;
  auto anyTrack = [&](const std::vector<core::Track>& tracks) {
    return std::any_of(tracks.begin(), tracks.end(),
                       [&](const core::Track& t) { return trackMatchesQuery(t, q); });
  };
  if (id == kFavouritesTileId) {
    const std::string title = lowerText(i18n::translate("Любимые треки"));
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

std::vector<core::Track> libraryTrackResults(const LibrarySnapshot& data, std::string_view q) {
  std::vector<core::Track> out;
  if (q.empty()) return out;
  std::set<std::string> seen;
  auto take = [&](const std::vector<core::Track>& tracks) {
    for (const auto& t : tracks) {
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
  const double w = std::max(120.0, available - 44);
  const int columns = std::clamp(int(std::ceil((w + kLibraryGridSpacing) / 228)), 1, 12);
  LibraryGrid g;
  g.columns = columns;
  g.cellWidth = (w - (columns - 1) * kLibraryGridSpacing) / columns;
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
      it->second = (long long)p.tracks.size();
    }
  }
  return counts;
}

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
