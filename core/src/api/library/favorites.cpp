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
  std::unordered_map<std::string, size_t> position;
  size_t i = 0;
  for (std::string_view line : split_lines(order)) position.insert_or_assign(std::string(line), i++);
  // An empty order text is one empty piece at position 0; it names no track.
  struct Entry {
    bool ordered;
    size_t pos;
    Track track;
  };
  std::vector<Entry> entries;
  entries.reserve(rows.size());
  for (const auto& row : rows) {
    Track t = favorite_row_to_track(row);
    auto it = position.find(t.key());
    entries.push_back({it != position.end(), it != position.end() ? it->second : 0, std::move(t)});
  }
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.ordered != b.ordered) return !a.ordered;
    return a.pos < b.pos;
  });
  std::vector<Track> out;
  out.reserve(entries.size());
  for (auto& e : entries) out.push_back(std::move(e.track));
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
