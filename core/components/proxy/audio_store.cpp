/*
 * Maps a track key to its file in the offline folder or in the cache folder beside it, and trims
 * the cache by age. Both paths share one file name, and the cache folder is derived from the
 * offline folder on each call, so before set_offline_dir_once has run there are no paths, no
 * listing and nothing to trim. A mutex guards the folder, while the cache switch and limit are
 * separate atomics. The switch is only stored here: neither the path functions nor the trimming
 * consult it.
 */
#include "core/components/proxy/audio_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

#include "core/components/tracks/normalize_track.h"

namespace zevo::core {

namespace fs = std::filesystem;

namespace {
struct OfflineCell {
  std::mutex mutex;
  std::optional<fs::path> dir;  // guarded by mutex; set once
};
// The cell is never destroyed, so a thread still running during process exit can lock its mutex.
OfflineCell& offline_cell() {
  static OfflineCell* c = new OfflineCell;
  return *c;
}
std::atomic<bool> g_cache_enabled{true};
std::atomic<uint64_t> g_cache_limit{2048ull * 1048576ull};
}  // namespace

std::optional<fs::path> offline_dir() {
  auto& c = offline_cell();
  std::lock_guard lock(c.mutex);
  // Returns a copy made under the lock, so the caller can use the path without holding it.
  return c.dir;
}

bool set_offline_dir_once(fs::path dir) {
  auto& c = offline_cell();
  std::lock_guard lock(c.mutex);
  if (c.dir) return false;
  c.dir = std::move(dir);
  return true;
}

// Relaxed order is enough because each setting stands alone and publishes no other data.
bool audio_cache_enabled() { return g_cache_enabled.load(std::memory_order_relaxed); }
void set_audio_cache_enabled(bool on) { g_cache_enabled.store(on, std::memory_order_relaxed); }
uint64_t audio_cache_limit_bytes() { return g_cache_limit.load(std::memory_order_relaxed); }
void set_audio_cache_limit_bytes(uint64_t bytes) { g_cache_limit.store(bytes, std::memory_order_relaxed); }

uint64_t mib_to_bytes_saturating(uint64_t limit_mb) {
  constexpr uint64_t kMiB = 1048576;
  // Checked by division before multiplying: 2^44 MiB would wrap to 0 bytes, which means "no
  // limit".
  if (limit_mb > std::numeric_limits<uint64_t>::max() / kMiB) return std::numeric_limits<uint64_t>::max();
  return limit_mb * kMiB;
}

std::string track_file_name(std::string_view source, std::string_view id) {
  std::string key;
  key.reserve(source.size() + 1 + id.size());
  key.append(source).append(":").append(id);
  return hex_bytes(key) + ".audio";
}

std::optional<fs::path> download_file_path(std::string_view source, std::string_view id) {
  auto dir = offline_dir();
  if (!dir) return std::nullopt;
  return *dir / track_file_name(source, id);
}

std::optional<fs::path> download_file_path_for(std::string_view source, std::string_view id) {
  auto p = download_file_path(source, id);
  if (!p) return std::nullopt;
  std::error_code ec;
  auto st = fs::status(*p, ec);
  if (ec || !fs::is_regular_file(st)) return std::nullopt;
  auto size = fs::file_size(*p, ec);
  if (ec || size == 0) return std::nullopt;
  return p;
}

std::optional<fs::path> audio_cache_dir() {
  auto dir = offline_dir();
  if (!dir) return std::nullopt;
  fs::path clean = dir->lexically_normal();
  // Without this step the parent of "a/b/" would be "a/b", and the cache would land inside the
  // offline folder.
  if (clean.has_filename() == false && clean.has_parent_path()) clean = clean.parent_path();  // "a/b/" -> "a/b"
  // A bare relative name and the root have no folder beside them. Otherwise "/data/offline" gives
  // "/data/cache".
  if (!clean.has_parent_path() || clean.parent_path() == clean) return std::nullopt;
  return clean.parent_path() / "cache";
}

std::optional<fs::path> cache_path(std::string_view source, std::string_view id) {
  auto dir = audio_cache_dir();
  if (!dir) return std::nullopt;
  return *dir / track_file_name(source, id);
}

std::optional<fs::path> cache_file_path(std::string_view source, std::string_view id) {
  auto p = cache_path(source, id);
  if (!p) return std::nullopt;
  std::error_code ec;
  // Unlike the download lookup, this does not follow links, so a link in the cache folder counts
  // as no cached file.
  auto st = fs::symlink_status(*p, ec);
  if (ec || !fs::is_regular_file(st)) return std::nullopt;
  auto size = fs::file_size(*p, ec);
  if (ec || size == 0) return std::nullopt;
  return p;
}

bool has_audio_extension(std::string_view name) {
  constexpr std::string_view ext = ".audio";
  return name.size() > ext.size() && name.ends_with(ext);
}

std::vector<CachedFile> audio_cache_files() {
  std::vector<CachedFile> out;
  auto dir = audio_cache_dir();
  if (!dir) return out;
  std::error_code ec;
  fs::directory_iterator it(*dir, ec), end;
  if (ec) return out;
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const auto& path = it->path();
    if (!has_audio_extension(path.filename().native())) continue;
    struct stat st{};
    // An entry that vanished since the listing is skipped. Type is not checked, so links and
    // folders with a matching name are listed too.
    if (::lstat(path.c_str(), &st) != 0) continue;
    out.push_back({path, static_cast<uint64_t>(st.st_size), st.st_mtim.tv_sec, st.st_mtim.tv_nsec});
  }
  return out;
}

void enforce_cache_limit() {
  uint64_t limit = audio_cache_limit_bytes();
  if (limit == 0) return;
  auto files = audio_cache_files();
  uint64_t total = 0;
  for (const auto& f : files) {
    // Saturates instead of wrapping, since a wrapped small total would stop the trimming early.
    total = f.size > std::numeric_limits<uint64_t>::max() - total ? std::numeric_limits<uint64_t>::max()
                                                                  : total + f.size;
  }
  std::stable_sort(files.begin(), files.end(),
                   [](const CachedFile& a, const CachedFile& b) {
                     return std::pair(a.modified_sec, a.modified_nsec) < std::pair(b.modified_sec, b.modified_nsec);
                   });
  for (const auto& f : files) {
    // With limit 100 and sizes 60, 50, 30 from oldest to newest, the total 140 drops to 80 after
    // one deletion and the rest stay.
    if (total <= limit) break;
    std::error_code ec;
    // The min keeps the subtraction from going below zero when the total was saturated.
    if (fs::remove(f.path, ec) && !ec) total -= std::min(total, f.size);
  }
}

}  // namespace zevo::core
