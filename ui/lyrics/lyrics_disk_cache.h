#pragma once
// The best outside lyrics of recently played tracks kept across restarts:
// "zevo_lyrics_cache_v1.json" in the app support folder ({"v": 1,
// "entries": {key: {"ts", "data"}}}), 256 tracks at most, each for 7 days
// from when it was stored (wall clock; a time ahead of now counts as
// expired). Read once at first use (a file over 8 MiB, foreign or corrupt
// counts as empty); a burst of puts is written once, 800 ms after the last,
// through a temporary file renamed over the cache. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "toolkit/async/task.h"
#include "ui/common/records/lyrics_result.h"

namespace zevo::ui {

struct LyricsDiskCacheOptions {
  // None: the app support folder's file.
  std::optional<std::filesystem::path> file;
  // Milliseconds since the epoch; the system clock when empty.
  std::function<std::int64_t()> wallMs;
};

kit::Task<void> ensureLyricsDiskCacheLoaded();
kit::Task<std::optional<LyricsResult>> lyricsDiskCacheGet(std::string key);
kit::Task<void> lyricsDiskCachePut(std::string key, LyricsResult result);
// Writes a pending save now and waits for every write (tests, exit).
kit::Task<void> flushLyricsDiskCache();
// A fresh cache with these options (tests; the program keeps the default).
void resetLyricsDiskCache(LyricsDiskCacheOptions options = {});
// Writes begun so far.
int lyricsDiskCacheWrites();

}  // namespace zevo::ui
