// The toolkit's budget of repaint-boundary surfaces follows the graphics
// cache limit of the memory profile.
#include <gtest/gtest.h>

#include <limits>

#include "toolkit/ui/rendering/render_node.h"
#include "ui/base/memory_profile.h"

namespace zevo::ui {
namespace {

TEST(GraphicsCacheLimit, TheLayerCacheBudgetFollowsIt) {
  auto& limit = cacheLimits().graphicsCacheBytes;
  limit.set(96 * kMiB);
  {
    kit::Subscription follow = followGraphicsCacheLimit();
    EXPECT_EQ(kit::layerCacheLimit(), static_cast<std::size_t>(96 * kMiB));
    limit.set(kHiddenGraphicsCacheBytes);  // e.g. the window is hidden
    EXPECT_EQ(kit::layerCacheLimit(), static_cast<std::size_t>(kHiddenGraphicsCacheBytes));
    limit.set(-5);
    EXPECT_EQ(kit::layerCacheLimit(), 0u);
    follow.cancel();
    limit.set(20 * kMiB);
    EXPECT_EQ(kit::layerCacheLimit(), 0u);  // no longer followed
  }
  limit.set(96 * kMiB);
  kit::setLayerCacheLimit(std::numeric_limits<std::size_t>::max());
}

}  // namespace
}  // namespace zevo::ui
