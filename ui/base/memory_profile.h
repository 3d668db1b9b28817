#pragma once
// Cache limits by animation quality, and the process-wide limits that the
// image and layer caches follow. Main thread only.
#include <cstdint>
#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/async/subscription.h"
#include "toolkit/ui/scheduler/animation_clock.h"

namespace zevo::kit {
class ImageCache;
}

namespace zevo::ui {

inline constexpr std::int64_t kMiB = 1024 * 1024;
// The layer cache while nothing of the window is on screen.
inline constexpr std::int64_t kHiddenGraphicsCacheBytes = 8 * kMiB;

struct MemoryProfile {
  std::int64_t imageCacheEntries;
  std::int64_t imageCacheBytes;
  std::int64_t graphicsCacheBytes;
  bool operator==(const MemoryProfile&) const = default;
};

MemoryProfile memoryProfileFor(kit::AnimationQuality quality, bool testBinding);

// What the caches read. Lowering a limit makes the cache evict at once; 0
// empties it.
struct CacheLimits {
  kit::ValueNotifier<std::int64_t> imageCacheEntries{960};
  kit::ValueNotifier<std::int64_t> imageCacheBytes{160 * kMiB};
  kit::ValueNotifier<std::int64_t> graphicsCacheBytes{96 * kMiB};
};
CacheLimits& cacheLimits();

// Keeps `cache`'s entry and byte limits equal to cacheLimits(): set at once
// and again on every change (a negative limit counts as 0), until the
// subscription ends. The program binds the toolkit's shared image cache.
[[nodiscard]] kit::Subscription followCacheLimits(kit::ImageCache& cache);
// Keeps the toolkit's budget of repaint-boundary surfaces equal to
// graphicsCacheBytes (a negative limit counts as 0) the same way.
[[nodiscard]] kit::Subscription followGraphicsCacheLimit();

// Headless test runs of whole screens: smaller profiles, no layer-cache
// changes, no idle timer.
bool isTestBinding();
void setTestBinding(bool on);

// Applies the profile of `quality` (default: the current animation quality).
void applyMemoryProfile(std::optional<kit::AnimationQuality> quality = std::nullopt);
// Sets the layer cache limit; ignored under a test binding.
void setGraphicsCacheBytes(std::int64_t bytes);

}  // namespace zevo::ui
