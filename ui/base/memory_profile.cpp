/*
 * Chooses cache limits from the animation quality and publishes them through process-wide
 * notifiers that the caches follow. The follow functions push the current values once and then
 * listen, so a profile may be applied before or after a cache is bound. The test flag is read when
 * a profile is applied, so it has to be set before that.
 */
#include "ui/base/memory_profile.h"

#include <algorithm>
#include <memory>

#include "toolkit/ui/images/image_cache.h"
#include "toolkit/ui/rendering/render_node.h"
#include "ui/base/ui_preferences.h"

namespace zevo::ui {

namespace {
bool gTestBinding = false;
}

MemoryProfile memoryProfileFor(kit::AnimationQuality quality, bool testBinding) {
  switch (quality) {
    case kit::AnimationQuality::smooth:
      return testBinding ? MemoryProfile{720, 112 * kMiB, 96 * kMiB}
                         : MemoryProfile{960, 160 * kMiB, 96 * kMiB};
    case kit::AnimationQuality::reduced:
      return testBinding ? MemoryProfile{480, 72 * kMiB, 56 * kMiB}
                         : MemoryProfile{600, 96 * kMiB, 56 * kMiB};
    case kit::AnimationQuality::off:
      // Shares the smallest profile with any value outside the enum; the test flag makes no
      // difference here.
      break;
  }
  return MemoryProfile{360, 48 * kMiB, 20 * kMiB};
}

CacheLimits& cacheLimits() {
  // Never deleted, so subscriptions that end during static destruction still find the notifiers.
  static auto* limits = new CacheLimits();
  return *limits;
}

kit::Subscription followCacheLimits(kit::ImageCache& cache) {
  // Holds the cache by reference: the cache must outlive the returned subscription.
  auto apply = [&cache] {
    const auto& l = cacheLimits();
    // Clamped before the cast, because -1 as size_t would become the largest limit instead of 0.
    cache.setLimits(static_cast<std::size_t>(std::max<std::int64_t>(0, l.imageCacheEntries.value())),
                    static_cast<std::size_t>(std::max<std::int64_t>(0, l.imageCacheBytes.value())));
  };
  apply();
  auto subs = std::make_shared<std::pair<kit::Subscription, kit::Subscription>>(
      cacheLimits().imageCacheEntries.listen(apply), cacheLimits().imageCacheBytes.listen(apply));
  // One handle ends both listeners.
  return kit::Subscription([subs] {
    subs->first.cancel();
    subs->second.cancel();
  });
}

kit::Subscription followGraphicsCacheLimit() {
  auto apply = [] {
    kit::setLayerCacheLimit(static_cast<std::size_t>(
        std::max<std::int64_t>(0, cacheLimits().graphicsCacheBytes.value())));
  };
  apply();
  return cacheLimits().graphicsCacheBytes.listen(apply);
}

bool isTestBinding() {
  return gTestBinding;
}
void setTestBinding(bool on) {
  gTestBinding = on;
}

void applyMemoryProfile(std::optional<kit::AnimationQuality> quality) {
  const auto q = quality.value_or(uiPreferences().animationQuality.value());
  const bool test = isTestBinding();
  const MemoryProfile p = memoryProfileFor(q, test);
  auto& limits = cacheLimits();
  limits.imageCacheEntries.set(p.imageCacheEntries);
  limits.imageCacheBytes.set(p.imageCacheBytes);
  if (!test) setGraphicsCacheBytes(p.graphicsCacheBytes);
}

void setGraphicsCacheBytes(std::int64_t bytes) {
  if (isTestBinding()) return;
  cacheLimits().graphicsCacheBytes.set(bytes);
}

}  // namespace zevo::ui
