/*
 * Keeps lyrics results in a bounded in-memory map backed by one JSON file. Reads and puts first
 * wait for a single shared load; a put then sets a timer, and the save it triggers writes a
 * snapshot of the whole map through a serial chain, so writes do not overlap. The shared state has
 * no lock and must stay on one thread; only the file work goes to run_blocking. File errors are
 * swallowed, leaving the memory copy in use.
 */
#include "ui/lyrics/lyrics_disk_cache.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

#include "toolkit/async/blocking.h"
#include "toolkit/async/serial_chain.h"
#include "toolkit/async/timer.h"
#include "toolkit/json/bounded_json.h"
#include "toolkit/plugins/app_dirs.h"
#include "ui/service/lru_map.h"
#include "ui/service/private_write.h"

namespace zevo::ui {
namespace {

namespace fs = std::filesystem;
// Seven days in milliseconds.
constexpr std::int64_t kLifetimeMs = 604'800'000;
constexpr std::size_t kEntries = 256;
constexpr std::size_t kMaxFileBytes = 8u << 20;
constexpr auto kSaveDelay = std::chrono::milliseconds(800);
constexpr const char* kFileName = "zevo_lyrics_cache_v1.json";

// ts is the wall-clock time of storing. Reading does not renew it, so an entry in constant use
// still expires.
struct Entry {
  LyricsResult result;
  std::int64_t ts = 0;
};

struct DiskCache {
  LyricsDiskCacheOptions options;
  LruMap<Entry> entries{kEntries};
  bool loaded = false, loading = false;
  std::vector<kit::Completer<void>> waiters;
  kit::Timer saveTimer;
  std::unique_ptr<kit::SerialChain> writes = std::make_unique<kit::SerialChain>();
  std::vector<kit::Future<void>> pending;
  int writesStarted = 0;
  // Gives each write its own temporary name, such as "zevo_lyrics_cache_v1.json.3.tmp".
  std::uint64_t sequence = 0;

  // Wall time rather than a steady clock, because the stamps must keep their meaning across
  // restarts.
  std::int64_t now() const {
    if (options.wallMs) return options.wallMs();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  bool fresh(std::int64_t ts) const {
    const std::int64_t age = now() - ts;
    // A stamp from the future, as after the clock is set back, counts as stale.
    return age >= 0 && age <= kLifetimeMs;
  }
  std::optional<fs::path> file() const {
    if (options.file) return options.file;
    try {
      return kit::AppDirs::support() / kFileName;
    } catch (...) {
      // Without a support directory the cache works in memory only.
      return std::nullopt;
    }
  }
};

DiskCache& cache() {
  static DiskCache c;
  return c;
}

std::optional<std::string> readCapped(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // Checked before reading, so an oversized file is never pulled into memory.
  if (ec || size > kMaxFileBytes) return std::nullopt;
  return readWholeFile(file);
}

void readDocument(DiskCache& c, const std::string& text) {
  auto doc = kit::parse_bounded_json(text, kMaxFileBytes);
  if (!doc || !doc->is_object()) return;
  auto v = doc->find("v");
  auto entries = doc->find("entries");
  if (v == doc->end() || !v->is_number() || v->get<double>() != 1 || entries == doc->end() ||
      !entries->is_object())
    return;
  for (const auto& [key, value] : entries->items()) {
    if (key.empty() || !value.is_object()) continue;
    auto ts = value.find("ts");
    // A missing stamp becomes 0, which is long expired by a normal clock.
    const std::int64_t stored = ts != value.end() && ts->is_number() ? ts->get<std::int64_t>() : 0;
    if (!c.fresh(stored)) continue;
    auto data = value.find("data");
    if (data == value.end() || !data->is_object()) continue;
    try {
      LyricsResult r = LyricsResult::fromJson(*data);
      if (r.isEmpty()) continue;
      c.entries.put(key, Entry{std::move(r), stored});
    } catch (...) {
      // A corrupt entry is skipped; the others stay.
    }
  }
}

kit::Task<void> load(DiskCache& c) {
  if (c.loaded) co_return;
  if (c.loading) {
    kit::Completer<void> mine;
    c.waiters.push_back(mine);
    co_await mine.future();
    co_return;
  }
  // Set before the first suspension, so a second caller waits instead of reading the file again.
  c.loading = true;
  try {
    if (auto path = c.file()) {
      // The closure is named: GCC 12 destroys a closure temporary in a
      // co_await expression twice.
      auto read = [p = *path] { return readCapped(p); };
      auto reading = kit::run_blocking(std::move(read));
      std::optional<std::string> text = co_await std::move(reading);
      if (text) readDocument(c, *text);
    }
  } catch (...) {
    // Unreadable: an empty cache that the next save replaces.
  }
  // Set after a failure too; the file is not retried until a reset.
  c.loaded = true;
  c.loading = false;
  for (auto& w : std::exchange(c.waiters, {})) w.complete();
}

kit::Task<void> writeFile(DiskCache* c, std::string text) {
  auto path = c->file();
  if (!path) co_return;
  const fs::path temp = path->string() + "." + std::to_string(++c->sequence) + ".tmp";
  try {
    auto write = [target = *path, temp, text = std::move(text)] {
      ensurePrivateDir(target.parent_path());
      writeFileVia(target, temp, text);
    };
    auto writing = kit::run_blocking(std::move(write));
    co_await std::move(writing);
  } catch (...) {
    // Silent: the memory keeps the entries until the next write.
  }
}

void save(DiskCache& c) {
  // A flush calls this directly, and the timer must not then save the same entries again.
  c.saveTimer.cancel();
  nlohmann::ordered_json entries = nlohmann::ordered_json::object();
  c.entries.forEach([&](const std::string& key, const Entry& e) {
    entries[key] = {{"ts", e.ts}, {"data", e.result.toJson()}};
  });
  nlohmann::ordered_json doc = {{"v", 1}, {"entries", std::move(entries)}};
  // Invalid UTF-8 in a lyric is replaced here; the default handler would throw and lose the whole
  // save.
  std::string text = doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  ++c.writesStarted;
  std::erase_if(c.pending, [](const kit::Future<void>& f) { return f.ready(); });
  DiskCache* cp = &c;
  c.pending.push_back(c.writes->run(
      [cp, text = std::move(text)]() mutable { return writeFile(cp, std::move(text)); }));
}

}  // namespace

kit::Task<void> ensureLyricsDiskCacheLoaded() {
  return load(cache());
}

kit::Task<std::optional<LyricsResult>> lyricsDiskCacheGet(std::string key) {
  DiskCache& c = cache();
  co_await load(c);
  // peek tests the age first; only a fresh entry is moved to newest by get.
  Entry* e = c.entries.peek(key);
  if (!e) co_return std::nullopt;
  if (!c.fresh(e->ts)) {
    c.entries.erase(key);
    co_return std::nullopt;
  }
  co_return c.entries.get(key)->result;  // read: now the newest, same ts
}

kit::Task<void> lyricsDiskCachePut(std::string key, LyricsResult result) {
  if (result.isEmpty()) co_return;
  DiskCache& c = cache();
  // Loading first keeps an older entry from the file from overwriting this one.
  co_await load(c);
  c.entries.put(key, Entry{std::move(result), c.now()});
  DiskCache* cp = &c;
  c.saveTimer = kit::Timer::once(kSaveDelay, [cp] { save(*cp); });
}

kit::Task<void> flushLyricsDiskCache() {
  DiskCache& c = cache();
  if (c.saveTimer.active()) save(c);
  // Taken out before waiting, since other calls may add writes meanwhile; those are not waited
  // for.
  auto pending = std::exchange(c.pending, {});
  for (auto& f : pending) {
    try {
      co_await std::move(f);
    } catch (...) {
    }
  }
}

void resetLyricsDiskCache(LyricsDiskCacheOptions options) {
  DiskCache& c = cache();
  c.saveTimer.cancel();
  c.entries.clear();
  // Makes the next read or put load from the file named by the new options.
  c.loaded = c.loading = false;
  c.waiters.clear();
  c.pending.clear();
  c.writes = std::make_unique<kit::SerialChain>();
  c.writesStarted = 0;
  c.options = std::move(options);
}

int lyricsDiskCacheWrites() {
  return cache().writesStarted;
}

}  // namespace zevo::ui
