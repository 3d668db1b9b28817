#include "core/src/api/library/favorites.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

#include "core/components/tracks/normalize_track.h"
#include "core/src/api/library/codecs.h"

namespace zevo::core::lists {

namespace {

// Where the user's order puts each favourite: the unordered ones first, in
// the order they were added (the rows' newest-first order), then those the
// order names, in its order.
class FavoriteOrder {
 public:
  explicit FavoriteOrder(std::string text) : text_(std::move(text)) {
    // The map's views point into text_: the order is never moved or copied.
    const auto lines = split_lines(text_);
    position_.reserve(lines.size());
    size_t i = 0;
    for (std::string_view line : lines) position_.insert_or_assign(line, i++);
  }
  FavoriteOrder(const FavoriteOrder&) = delete;
  FavoriteOrder& operator=(const FavoriteOrder&) = delete;
  // The next row in the rows' order.
  void add(std::string_view source, std::string_view id) {
    key_.assign(source).append(1, ':').append(id);
    auto it = position_.find(key_);
    entries_.push_back(
        {it != position_.end(), it != position_.end() ? it->second : 0, entries_.size()});
  }
  // The rows' indices in the order shown.
  std::vector<size_t> shown() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
      if (a.ordered != b.ordered) return !a.ordered;
      return a.pos < b.pos;
    });
    std::vector<size_t> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.index);
    return out;
  }

 private:
  struct Entry {
    bool ordered;
    size_t pos;
    size_t index;
  };
  std::string text_;  // the views below point into it
  std::unordered_map<std::string_view, size_t> position_;
  std::vector<Entry> entries_;
  std::string key_;
};

Result<std::string> read_order(const db::LibraryLock& lib) {
  auto o = lib.read(kFavOrderKey);
  if (!o) return std::unexpected(std::move(o.error()));
  return o->value_or("");
}

}  // namespace

Result<std::vector<Track>> list_favorite_tracks() {
  std::vector<db::FavoriteRow> rows;
  std::optional<FavoriteOrder> order;
  {
    auto lib = db::lock_library();
    if (!lib) return std::unexpected(std::move(lib.error()));
    auto r = lib->db().list_favorites();
    if (!r) return std::unexpected(db::to_boxed(r.error()));
    rows = std::move(*r);
    auto o = read_order(*lib);
    if (!o) return std::unexpected(std::move(o.error()));
    order.emplace(std::move(*o));
  }
  std::vector<Track> tracks;
  tracks.reserve(rows.size());
  for (auto& row : rows) {
    order->add(row.provider_id, row.external_id);
    tracks.push_back(favorite_row_to_track(std::move(row)));
  }
  std::vector<Track> out;
  out.reserve(tracks.size());
  for (size_t i : order->shown()) out.push_back(std::move(tracks[i]));
  return out;
}

Status write_favorite_tracks(wire::HeapWriter& out) {
  // Each row is encoded as the Track favorite_row_to_track makes of it,
  // into `rows`; the user's order then picks the pieces.
  const ImageBases bases = configured_image_bases();
  wire::HeapWriter rows(1024 * 1024);
  std::vector<std::pair<size_t, size_t>> pieces;  // offset and size in rows
  std::optional<FavoriteOrder> order;
  {
    auto lib = db::lock_library();
    if (!lib) return std::unexpected(std::move(lib.error()));
    auto o = read_order(*lib);
    if (!o) return std::unexpected(std::move(o.error()));
    order.emplace(std::move(*o));
    std::string url;
    auto scanned = lib->db().scan_favorites([&](const db::FavoriteView& f) {
      const size_t start = rows.size();
      wire::encode_text(rows, f.provider_id);
      wire::encode_text(rows, f.external_id);
      wire::encode_text(rows, f.title);
      wire::encode_text(rows, f.artist.value_or(std::string_view()));
      wire::encode(rows, f.thumbnail_url ? accepted_artwork(f.provider_id, *f.thumbnail_url, bases)
                                         : std::nullopt);
      wire::encode(rows, f.duration_sec.value_or(0.0));
      stream_url_into(url, f.provider_id, f.external_id);
      wire::encode_text(rows, url);
      remember_track_info(f.provider_id, f.external_id, f.title,
                          f.artist.value_or(std::string_view()));
      order->add(f.provider_id, f.external_id);
      pieces.emplace_back(start, rows.size() - start);
    });
    if (!scanned) return std::unexpected(db::to_boxed(scanned.error()));
  }
  if (pieces.size() > INT32_MAX) return fail("the favourites are too many for one answer");
  out.reserve(sizeof(int32_t) + rows.size());
  wire::encode(out, static_cast<int32_t>(pieces.size()));
  for (size_t i : order->shown()) out.put(rows.data() + pieces[i].first, pieces[i].second);
  return {};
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
