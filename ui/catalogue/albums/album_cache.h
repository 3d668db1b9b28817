#pragma once
// The album cache file "zevo_album_cache_v2.json": albums found through the
// outside catalogues, kept for 24 hours (at most 128, oldest first) with an
// index from track keys to album keys, so that the same recording from
// any source finds its album without a search.
//
// Read once, on first use (at most 8 MiB, through the bounded reader); a
// missing or damaged file leaves the cache empty. Saved 400 ms after the
// last change, writes one after another, each through its own private
// temporary file and a rename; a failed write keeps the old file. Disk work
// runs off the main thread; everything else is main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "toolkit/async/serial_chain.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/catalogue/albums/track_conversion.h"
#include "ui/catalogue/readers/catalog_album.h"

namespace zevo::ui {

inline constexpr const char* kAlbumCacheFileName = "zevo_album_cache_v2.json";

class AlbumCache {
 public:
  static constexpr size_t kMaxAlbums = 128;
  static constexpr int64_t kLifetimeMs = 86'400'000;
  static constexpr size_t kMaxFileBytes = size_t(8) << 20;
  static constexpr size_t kIndexedTracks = 24;
  static constexpr auto kSaveDelay = std::chrono::milliseconds(400);

  struct Options {
    // None: the app support folder's file (nothing is read or written when
    // it cannot be located).
    std::optional<std::filesystem::path> file;
    // Milliseconds since the epoch: "stored_at" is wall time on disk.
    std::function<int64_t()> wallMs;
  };

  AlbumCache(Options options, TrackConversion& conversion);
  ~AlbumCache();

  kit::Task<void> ensureLoaded();
  kit::Task<std::optional<AlbumInfo>> lookup(Track track);
  // Only an album with tracks is stored.
  kit::Task<void> store(Track track, AlbumInfo album);

  bool loaded() const { return loaded_; }
  size_t albumCount() const;
  size_t indexCount() const;
  // {"v": 3, "albums": …, "index": …}.
  Json document() const;
  // Waits until the scheduled save (if any) and every queued write ended.
  kit::Task<void> flush();
  int writesStarted() const { return writesStarted_; }
  std::optional<std::filesystem::path> filePath() const;

 private:
  struct State;
  void trim();
  void scheduleSave();
  void save();
  kit::Task<void> writeFile(std::string text);
  kit::Task<void> load();

  Options options_;
  TrackConversion& conversion_;
  std::shared_ptr<State> state_;
  bool loaded_ = false;
  bool loadingNow_ = false;
  std::vector<kit::Completer<void>> loadWaiters_;
  kit::Timer saveTimer_;
  kit::SerialChain writes_;
  int writesStarted_ = 0;
  std::vector<kit::Future<void>> pendingWrites_;
  kit::TaskScope scope_;
};

}  // namespace zevo::ui
