#pragma once
// The favourites: rows of the favourites table, shown in the user's order
// kept under "fav_order_v1" (track keys, one per line).

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/track.h"
#include "contract/wire.h"
#include "core/components/db/library.h"

namespace zevo::core::lists {

inline constexpr std::string_view kFavOrderKey = "fav_order_v1";

// Unordered favourites first (newest first), then those the order names, in
// its order. Both reads under one hold of the lock.
Result<std::vector<Track>> list_favorite_tracks();
// The same list in its wire form, appended to `out` only when whole: the
// rows are encoded as they are read, under the same one hold of the lock.
Status write_favorite_tracks(wire::HeapWriter& out);
// Each favourite's row in the rows' order with its place in the user's order
// (0 when it names none: such rows are shown first), under one hold of the
// lock; no track is made of a row, for a reader that needs a little of each.
// What the favourites name of a track (title, artist), for the related
// tracks' fallback: one lookup in their key. None when it is no favourite,
// or when the library cannot be read.
std::optional<std::pair<std::string, std::string>> favorite_names(std::string_view source,
                                                                  std::string_view id);
Status scan_favorite_rows(const std::function<void(const db::FavoriteView&, size_t rank)>& each);
// Adds the tracks not liked yet, under one hold of the lock; the first failing
// insert ends the call, earlier ones stay.
Status add_favorites(const std::vector<Track>& tracks);
Status add_favorites(const db::LibraryLock& lib, const std::vector<Track>& tracks);
Status save_favorite_order(const std::vector<std::string>& keys);

}  // namespace zevo::core::lists
