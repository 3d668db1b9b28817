#include "core/src/api/library/favorites.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "core/src/api/library/codecs.h"

namespace zevo::core::lists {

Result<std::vector<Track>> list_favorite_tracks() {
  std::vector<db::FavoriteRow> rows;
  std::string order;
  {
    auto lib = db::lock_library();
    if (!lib) return std::unexpected(std::move(lib.error()));
    auto r = lib->db().list_favorites();
    if (!r) return std::unexpected(db::to_boxed(r.error()));
    rows = std::move(*r);
    auto o = lib->read(kFavOrderKey);
    if (!o) return std::unexpected(std::move(o.error()));
    order = o->value_or("");
  }
  // Views into `order`, which outlives the map.
  std::unordered_map<std::string_view, size_t> position;
  size_t i = 0;
  for (std::string_view line : split_lines(order)) position.insert_or_assign(line, i++);
  // Sort small (ordered, position, index) entries, then move the tracks.
  struct Entry {
    bool ordered;
    size_t pos;
    size_t index;
  };
  std::vector<Track> tracks;
  std::vector<Entry> entries;
  tracks.reserve(rows.size());
  entries.reserve(rows.size());
  std::string key;
  for (auto& row : rows) {
    key.assign(row.provider_id).append(1, ':').append(row.external_id);
    auto it = position.find(key);
    entries.push_back({it != position.end(), it != position.end() ? it->second : 0, tracks.size()});
    tracks.push_back(favorite_row_to_track(std::move(row)));
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.ordered != b.ordered) return !a.ordered;
    return a.pos < b.pos;
  });
  std::vector<Track> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.push_back(std::move(tracks[e.index]));
  return out;
}

Status add_favorites(const db::LibraryLock& lib, const std::vector<Track>& tracks) {
  auto rows = lib.db().list_favorites();
  if (!rows) return std::unexpected(db::to_boxed(rows.error()));
  std::set<std::pair<std::string, std::string>> liked;
  for (const auto& r : *rows) liked.emplace(r.provider_id, r.external_id);
  const auto marks = lib.state().marks();
  for (const Track& t : tracks) {
    if (!liked.emplace(t.source, t.id).second) continue;
    if (auto r = lib.db().add_favorite(marks, track_to_favorite_row(t)); !r) return std::unexpected(db::to_boxed(r.error()));
  }
  return {};
}

Status add_favorites(const std::vector<Track>& tracks) {
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  return add_favorites(*lib, tracks);
}

Status save_favorite_order(const std::vector<std::string>& keys) { return db::settings_set(kFavOrderKey, join(keys, "\n")); }

}  // namespace zevo::core::lists
