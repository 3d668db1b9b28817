#pragma once
// The statistics tiles of a profile as a packed grid ("listened", "top",
// "dayparts", "week", "library"): the owner's order and tile sizes, columns
// by the width, holes filled by widening tiles, the tile's detail in a
// sheet; in edit mode a tap changes a tile's size and a drag moves it, and
// every change is handed to the owner as a new layout. The tiles are drawn
// by statsTile. Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_records.h"
#include "ui/stats/stats_tiles.h"

namespace zevo::ui {

// The five tile ids in their default order.
const std::vector<std::string>& statsTileIds();

// "1×1", "2×1", "2×2".
const char* tileSizeLabel(TileSize size);
// s → w → l → s.
TileSize nextTileSize(TileSize size);
// Columns and rows a size spans.
int tileColumns(TileSize size);
int tileRows(TileSize size);

// The owner's order and sizes of the tiles ("stats_layout").
struct StatsTilesLayout {
  std::vector<std::string> order;
  std::map<std::string, TileSize> sizes;

  // listened l, top s, dayparts s, week w, library w in the default order.
  static StatsTilesLayout defaults();
  // Anything but an object is the default. Known ids of "order" in their
  // order, each once (an empty result: the default order); the sizes
  // start from the defaults and take every "s", "w" or "l" of "sizes".
  static StatsTilesLayout fromJson(const nlohmann::json& value);
  OrderedJson toJson() const;
  // The size of a tile: the layout's, else the default, else s.
  TileSize sizeOf(const std::string& id) const;
  bool operator==(const StatsTilesLayout&) const = default;
};

// The owner's order of a profile's sections ("block_order"): the text
// elements in their order, a repeat kept at its first place; anything but
// a list is empty.
struct ProfileBlockLayout {
  std::vector<std::string> order;
  static ProfileBlockLayout fromJson(const nlohmann::json& value);
};

// The present sections in the owner's order, then the present ones the
// order lacks in the order "showcase", "stats", "playlists"; each once.
std::vector<std::string> sectionOrder(const std::vector<std::string>& present,
                                      const std::vector<std::string>& blockOrder);

// Whether a tile has something to show: the week with seven values, the
// top with an artist, the day parts with four values; the others always.
bool showcaseHasDataFor(const std::string& id, const ProfileStats& stats);

struct ShowcaseGridMetrics {
  double rowHeight = 104, gap = 10, columnWidth = 0;
  int columns = 2;
};
// From the width and the text scale.
ShowcaseGridMetrics showcaseGridMetrics(double width, double textScale);

struct PackedTile {
  std::string id;
  TileSize size = TileSize::s;
  kit::Rect frame;
};
struct PackedGrid {
  std::vector<PackedTile> tiles;
  double height = 0;
};
// First fit row by row for the visible tiles in order; outside edit mode
// tiles then widen into free cells to their right.
PackedGrid packShowcaseTiles(const std::vector<std::string>& visible,
                             const StatsTilesLayout& layout, double width, double textScale,
                             bool editing);

struct ShowcaseGridOptions {
  ProfileStats stats;
  StatsTilesLayout layout = StatsTilesLayout::defaults();
  bool editing = false;
  std::function<void(StatsTilesLayout)> onLayoutChanged;
  std::optional<long long> playlistCount, likedCount;
  std::optional<std::string> artwork;
  const kit::ValueNotifier<bool>* listening = nullptr;
  std::optional<std::int64_t> ownTodayMs;  // the own profile's week ends today
};
kit::ViewPtr showcaseGrid(ShowcaseGridOptions options);

}  // namespace zevo::ui
