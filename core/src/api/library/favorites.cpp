#include "core/src/api/library/favorites.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <set>

#include "core/components/tracks/normalize_track.h"
#include "core/src/api/library/codecs.h"

namespace zevo::core::lists {

namespace {

// Where the user's order puts each favourite: the unordered ones first, in
// the order they were added (the rows' newest-first order), then those the
// order names, in its order.
class FavoriteOrder {
 public:
  explicit FavoriteOrder(std::string text) : text_(std::move(text)) {}
  FavoriteOrder(const FavoriteOrder&) = delete;
  FavoriteOrder& operator=(const FavoriteOrder&) = delete;

  size_t lines() const { return lines_; }
  // 0 for a favourite the order does not name, else its line plus one.
  size_t rank(std::string_view source, std::string_view id) {
    // Made at the first row, once SQLite has sorted the rows: made before,
    // the sort would push it out of the cache before it is read.
    if (slots_.empty()) index();
    key_.assign(source).append(1, ':').append(id);
    return slot_for(key_, hash(key_)).rank;
  }
  // Row indices in the order shown, from each row's rank: a stable counting
  // sort, so unordered rows keep the rows' order.
  static std::vector<size_t> shown(const std::vector<size_t>& ranks, size_t lines) {
    std::vector<size_t> first(lines + 2, 0);
    for (size_t r : ranks) ++first[r + 1];
    for (size_t r = 1; r < first.size(); ++r) first[r] += first[r - 1];
    std::vector<size_t> out(ranks.size());
    for (size_t i = 0; i < ranks.size(); ++i) out[first[ranks[i]]++] = i;
    return out;
  }

 private:
  void index() {
    const auto lines = split_lines(text_);
    lines_ = lines.size();
    // Open addressing, under two thirds full; a slot holds what a lookup
    // compares, so it reads the slot and the line's bytes and nothing else.
    size_t capacity = 16;
    while (2 * capacity < 3 * lines.size()) capacity *= 2;
    slots_.assign(capacity, Slot{});
    for (size_t i = 0; i < lines.size(); ++i) {
      const uint32_t h = hash(lines[i]);
      // A repeated line: its last place counts. A setting is under 2^32
      // bytes, so offsets and counts fit.
      slot_for(lines[i], h) = {h, static_cast<uint32_t>(i + 1),
                               static_cast<uint32_t>(lines[i].data() - text_.data()),
                               static_cast<uint32_t>(lines[i].size())};
    }
  }

  struct Slot {
    uint32_t hash = 0;
    uint32_t rank = 0;              // 0: empty
    uint32_t offset = 0, size = 0;  // the line in text_
  };
  static uint32_t hash(std::string_view s) {
    return static_cast<uint32_t>(std::hash<std::string_view>{}(s));
  }
  // The slot holding `key`, or the empty one where it goes.
  Slot& slot_for(std::string_view key, uint32_t h) {
    const size_t mask = slots_.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.rank == 0) return slot;
      if (slot.hash == h && slot.size == key.size() &&
          std::memcmp(text_.data() + slot.offset, key.data(), key.size()) == 0)
        return slot;
    }
  }

  std::string text_;  // the slots point into it
  size_t lines_ = 0;
  std::vector<Slot> slots_;
  std::string key_;
};

// The user's order as stored, "" when none is.
Status read_order(const db::LibraryLock& lib, std::optional<FavoriteOrder>& order) {
  auto o = lib.read(kFavOrderKey);
  if (!o) return std::unexpected(std::move(o.error()));
  order.emplace(std::move(*o).value_or(""));
  return {};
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
    if (auto o = read_order(*lib, order); !o) return std::unexpected(std::move(o.error()));
  }
  std::vector<Track> tracks;
  std::vector<size_t> ranks;
  tracks.reserve(rows.size());
  ranks.reserve(rows.size());
  for (auto& row : rows) {
    ranks.push_back(order->rank(row.provider_id, row.external_id));
    tracks.push_back(favorite_row_to_track(std::move(row)));
  }
  std::vector<Track> out;
  out.reserve(tracks.size());
  for (size_t i : FavoriteOrder::shown(ranks, order->lines())) out.push_back(std::move(tracks[i]));
  return out;
}

namespace {

// The wire form of one favourite as favorite_row_to_track would make it,
// written in one piece: its size is known before a byte is written.
class FavoriteWriter {
 public:
  FavoriteWriter() : bases_(configured_image_bases()) {}

  void write(wire::HeapWriter& out, const db::FavoriteView& f) const {
    const std::string_view artist = f.artist.value_or(std::string_view());
    const ArtworkForm art =
        f.thumbnail_url ? artwork_form(f.provider_id, *f.thumbnail_url, bases_) : ArtworkForm{};
    const std::string_view artwork = f.thumbnail_url.value_or(std::string_view());
    const size_t url = urls_.length(f.provider_id, f.external_id);
    const size_t art_size = art ? art.length(artwork) : 0;
    for (size_t n :
         {f.provider_id.size(), f.external_id.size(), f.title.size(), artist.size(), art_size, url})
      if (n > INT32_MAX) throw wire::WireFault("text too long for the wire");
    const size_t texts = 5 + (art ? 1 : 0);
    const size_t size = texts * sizeof(int32_t) + f.provider_id.size() + f.external_id.size() +
                        f.title.size() + artist.size() + 1 + art_size + sizeof(double) + url;
    char* const first = reinterpret_cast<char*>(out.extend(size));
    char* at = text(first, f.provider_id);
    at = text(at, f.external_id);
    at = text(at, f.title);
    at = text(at, artist);
    *at++ = art ? 1 : 0;
    if (art) {
      at = length(at, art_size);
      art.write(at, artwork);
      at += art_size;
    }
    const double duration = f.duration_sec.value_or(0.0);
    std::memcpy(at, &duration, sizeof duration);
    at = length(at + sizeof duration, url);
    urls_.write(at, f.provider_id, f.external_id);
  }

 private:
  static char* length(char* at, size_t n) {
    const auto v = static_cast<int32_t>(n);
    std::memcpy(at, &v, sizeof v);
    return at + sizeof v;
  }
  static char* text(char* at, std::string_view s) {
    at = length(at, s.size());
    if (!s.empty()) std::memcpy(at, s.data(), s.size());
    return at + s.size();
  }
  const ImageBases bases_;
  const StreamUrls urls_;
};

}  // namespace

Status write_favorite_tracks(wire::HeapWriter& out) {
  // Each row is encoded as the Track favorite_row_to_track makes of it. The
  // rows the order does not name come first, in the rows' order: they go
  // straight to `out`; the others wait in `named` for the order to place them.
  const FavoriteWriter writer;
  struct Row {
    bool named;
    size_t start, size;
  };
  std::vector<Row> rows;
  std::vector<size_t> ranks;  // of the named rows
  wire::HeapWriter named;
  std::optional<FavoriteOrder> order;
  // Room for as much as the last listing wrote: growing by doubling copies
  // the rows again and again, and every new piece of memory faults in.
  static std::atomic<size_t> last_rows{0}, last_named{0}, last_bytes{0};
  rows.reserve(last_rows.load(std::memory_order_relaxed));
  named.reserve(last_named.load(std::memory_order_relaxed));
  out.reserve(last_bytes.load(std::memory_order_relaxed));
  const size_t count_at = out.size();
  out.extend(sizeof(int32_t));
  auto failed = [&](BoxedError e) {
    out.truncate(count_at);
    return std::unexpected(std::move(e));
  };
  {
    auto lib = db::lock_library();
    if (!lib) return failed(std::move(lib.error()));
    if (auto o = read_order(*lib, order); !o) return failed(std::move(o.error()));
    auto scanned = lib->db().scan_favorites([&](const db::FavoriteView& f) {
      const size_t rank = order->rank(f.provider_id, f.external_id);
      wire::HeapWriter& to = rank == 0 ? out : named;
      const size_t start = to.size();
      writer.write(to, f);
      rows.push_back({rank != 0, start, to.size() - start});
      if (rank != 0) ranks.push_back(rank);
    });
    if (!scanned) return failed(db::to_boxed(scanned.error()));
  }
  if (rows.size() > INT32_MAX)
    return failed(error_from_static("the favourites are too many for one answer"));
  const auto count = static_cast<int32_t>(rows.size());
  out.overwrite(count_at, &count, sizeof count);
  std::vector<const Row*> named_rows;
  named_rows.reserve(ranks.size());
  for (const Row& r : rows)
    if (r.named) named_rows.push_back(&r);
  out.reserve(named.size());
  for (size_t i : FavoriteOrder::shown(ranks, order->lines()))
    out.put(named.data() + named_rows[i]->start, named_rows[i]->size);
  last_rows.store(rows.size(), std::memory_order_relaxed);
  last_named.store(named.size(), std::memory_order_relaxed);
  last_bytes.store(out.size() - count_at, std::memory_order_relaxed);
  return {};
}

std::optional<std::pair<std::string, std::string>> favorite_names(std::string_view source,
                                                                  std::string_view id) {
  auto lib = db::lock_library();
  if (!lib) return std::nullopt;
  auto names = lib->db().favorite_names(source, id);
  // An empty title names nothing to look for.
  if (!names || !*names || (*names)->first.empty()) return std::nullopt;
  return std::move(*names);
}

Status scan_favorite_rows(const std::function<void(const db::FavoriteView&, size_t rank)>& each) {
  std::optional<FavoriteOrder> order;
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  if (auto o = read_order(*lib, order); !o) return std::unexpected(std::move(o.error()));
  auto scanned = lib->db().scan_favorites(
      [&](const db::FavoriteView& f) { each(f, order->rank(f.provider_id, f.external_id)); });
  if (!scanned) return std::unexpected(db::to_boxed(scanned.error()));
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
    if (auto r = lib.db().add_favorite(marks, track_to_favorite_row(t)); !r)
      return std::unexpected(db::to_boxed(r.error()));
  }
  return {};
}

Status add_favorites(const std::vector<Track>& tracks) {
  auto lib = db::lock_library();
  if (!lib) return std::unexpected(std::move(lib.error()));
  return add_favorites(*lib, tracks);
}

Status save_favorite_order(const std::vector<std::string>& keys) {
  return db::settings_set(kFavOrderKey, join(keys, "\n"));
}

}  // namespace zevo::core::lists
