/*
 * Answers heatmap lookups from kept entries and otherwise joins or starts the key's request, whose
 * outcome is stored before its callers get it. Failures are stored too, with their time, which is
 * what lets cached() drop them later.
 */
#include "ui/player_screens/track_heatmap_cache.h"

#include <algorithm>

#include "ui/base/native/core_api.h"

namespace zevo::ui {

TrackHeatmapCache::TrackHeatmapCache(Fetch fetch) {
  setFetch(std::move(fetch));
}

void TrackHeatmapCache::setFetch(Fetch fetch) {
  fetch_ = std::move(fetch);
  if (!fetch_) {
    fetch_ = [](core::Track t) -> kit::Task<std::optional<core::TrackHeatmap>> {
      co_return co_await native::songHeatmap(t.source, t.id, t.duration_sec);
    };
  }
  clear();
}

std::optional<std::optional<core::TrackHeatmap>> TrackHeatmapCache::cached(
    const std::string& key) const {
  auto it = entries_.find(key);
  if (it == entries_.end()) return std::nullopt;
  // An expired failure only reads as unknown here; its entry stays until store() replaces or
  // evicts it.
  if (it->second.failedAt && kit::clock().now() - *it->second.failedAt >= kFailureKept)
    return std::nullopt;
  return it->second.value;
}

kit::Task<std::optional<core::TrackHeatmap>> TrackHeatmapCache::lookup(core::Track track) {
  const std::string key = keyOf(track);
  if (auto known = cached(key)) co_return *known;
  auto future = flight_.get(key, [this, track] { return request(track); });
  co_return co_await std::move(future);
}

void TrackHeatmapCache::lookupThen(kit::TaskScope& scope, core::Track track,
                                   std::function<void(std::optional<core::TrackHeatmap>)> done) {
  // The lambda captures nothing and takes all as parameters, which the coroutine frame keeps;
  // captures would die with the temporary lambda. The cache must outlive the scope's task.
  scope.spawn([](TrackHeatmapCache* self, core::Track t,
                 std::function<void(std::optional<core::TrackHeatmap>)> done) -> kit::Task<void> {
    auto answer = co_await self->lookup(std::move(t));
    done(std::move(answer));
  }(this, std::move(track), std::move(done)));
}

kit::Task<std::optional<core::TrackHeatmap>> TrackHeatmapCache::request(core::Track track) {
  const std::string key = keyOf(track);
  Entry e;
  try {
    e.value = co_await fetch_(track);
  } catch (...) {
    e.failedAt = kit::clock().now();
  }
  store(key, e);
  co_return e.value;
}

void TrackHeatmapCache::store(const std::string& key, Entry e) {
  // Taking the old entry out first moves a repeated key to the newest place and spares another key
  // from eviction. With 65 others kept, a new key drops the oldest.
  if (auto it = entries_.find(key); it != entries_.end()) {
    order_.remove(key);
    entries_.erase(it);
  }
  while (entries_.size() >= kCapacity && !order_.empty()) {
    entries_.erase(order_.front());
    order_.pop_front();
  }
  order_.push_back(key);
  entries_[key] = std::move(e);
}

void TrackHeatmapCache::clear() {
  order_.clear();
  entries_.clear();
}

TrackHeatmapCache& trackHeatmapCache() {
  // Never deleted, so no destructor runs at exit.
  static TrackHeatmapCache* cache = new TrackHeatmapCache();
  return *cache;
}

}  // namespace zevo::ui
