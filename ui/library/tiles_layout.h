#pragma once
// How the user arranged the library's collection tiles: order, pins, the
// last seen track counts, the favourites tile's look, custom covers and the
// grid or list view. One instance for the process; read once from the
// settings store, written back as six keys plus the "tiles_layout_v1"
// document (the local copy of the synced "tiles_layout"). Main thread only.
//
// Tile ids: "__fav__" for the favourites, else a playlist id. Covers are
// remote ("https://", "http://", "/avatars/…" relative to the service) or a
// local "file://" URI; only remote covers leave the device.

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/async/completer.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

class SettingsStore;

inline constexpr std::string_view kFavouritesTileId = "__fav__";

// The eight icon keys of the favourites tile and the twelve style presets.
const std::vector<std::string>& favouriteTileIconKeys();
const std::vector<std::string>& tileStylePresets();
// A preset, or "#" and six hex digits.
bool isValidAccentId(std::string_view style);
// "accent" for none or an invalid style, a preset as is, a custom colour in
// lower case.
std::string normalizeAccentId(const std::optional<std::string>& style);
bool isRemoteCover(std::string_view cover);

class TilesLayout {
 public:
  std::vector<std::string> order;
  std::vector<std::string> pinned;  // in insertion order
  std::vector<std::pair<std::string, long long>> counts;
  std::string favIcon = "favorite";
  std::string favStyle = "accent";
  std::optional<std::string> favCover;
  std::map<std::string, std::string> covers;
  std::string view = "grid";
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  bool loaded = false;
  // Run after every persist (the sync pass's scheduler).
  std::function<void()> onChanged;

  // The process-wide instance, over the native settings unless a test set
  // another store.
  static TilesLayout& shared();
  // Points the shared instance at `store` (null: the native settings) and
  // resets it to the defaults. For tests.
  static void useStoreForTesting(SettingsStore* store);

  explicit TilesLayout(SettingsStore* store = nullptr) : store_(store) {}

  bool isPinned(std::string_view id) const;
  // The custom cover of a tile, none when it has none.
  std::optional<std::string> coverFor(std::string_view id) const;
  std::optional<long long> countOf(std::string_view id) const;

  // Reads the store once; later calls return at once, a call during the
  // first read waits for it. Parse failures keep the defaults.
  kit::Task<void> load();
  // The six keys, in order; a failing write throws and stops.
  kit::Task<void> save();
  // save(), then "tiles_layout_v1", then onChanged.
  kit::Task<void> persist();
  nlohmann::ordered_json toJson() const;
  std::string toJsonText() const;

  // The new tile order for fresh counts, in priority order (favourites
  // first, then the playlists in the core's order): vanished tiles leave
  // order and pins; new tiles and unpinned tiles that gained tracks come to
  // the front; pinned tiles keep their index. Writes without waiting.
  std::vector<std::string> updateCounts(
      const std::vector<std::pair<std::string, long long>>& fresh);

  kit::Task<void> removeTile(std::string id);
  kit::Task<void> setCover(std::string id, std::optional<std::string> cover);
  struct FavouriteTile {
    std::optional<std::string> icon, style, cover;
    bool clearCover = false;
  };
  kit::Task<void> setFavouriteTile(FavouriteTile look);
  kit::Task<void> resetFavouriteTile();
  kit::Task<void> togglePinned(std::string id);
  kit::Task<void> setView(std::string view);
  kit::Task<void> toggleView();

  // A document received by sync (its local covers stay), then save().
  kit::Task<void> applySyncDocument(std::string text);
  // Back to the defaults, not loaded (an account change).
  void reset();

 private:
  SettingsStore& store();
  kit::Task<void> readStore();
  bool hasDefaultLook() const;
  void writeLater(std::string key, std::string value);
  void saveLater();

  SettingsStore* store_;
  std::vector<kit::Completer<void>> waiters_;  // callers of load() during the first read
  bool reading_ = false;
  int generation_ = 0;
};

// The compact JSON texts of the stored keys (exposed for tests).
std::string tilesOrderText(const std::vector<std::string>& ids);

}  // namespace zevo::ui
