// Repaint boundaries share one byte budget for their cached surfaces: past
// it the least recently drawn surfaces go, and a boundary too big for it
// alone is drawn without a cache. The pictures stay the same throughout.
#include <gtest/gtest.h>

#include <limits>

#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_flex.h"
#include "toolkit/ui/tests/golden.h"

namespace zevo::kit {
namespace {

using testing::pixelAt;

constexpr std::size_t kOne = 50 * 50 * 4;  // one 50 × 50 boundary at ratio 1

class LayerCacheBudgetTest : public ::testing::Test {
 protected:
  LayerCacheBudgetTest() {
    setLayerCacheLimit(std::numeric_limits<std::size_t>::max());  // no spare left from before
    auto root = makeNode<RenderFlex>();
    const Color colors[3] = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}};
    for (int i = 0; i < 3; ++i) {
      tiles_[i] = makeNode<RenderDecorated>(BoxDecoration{.color = colors[i]});
      tiles_[i]->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(50, 50)));
      tiles_[i]->setRepaintBoundary(true);
      root->appendChild(tiles_[i]);
    }
    owner_.setRoot(root);
    owner_.flushLayout({150, 50});
  }
  ~LayerCacheBudgetTest() override { setLayerCacheLimit(std::numeric_limits<std::size_t>::max()); }

  // Paints a frame and checks the three colours.
  void frame() {
    CairoSurface img = paintToImage(owner_, {150, 50});
    EXPECT_EQ(pixelAt(img.get(), 25, 25).r, 255);
    EXPECT_EQ(pixelAt(img.get(), 75, 25).g, 255);
    EXPECT_EQ(pixelAt(img.get(), 125, 25).b, 255);
  }
  int paints() const {
    return tiles_[0]->debugPaintCount() + tiles_[1]->debugPaintCount() +
           tiles_[2]->debugPaintCount();
  }

  PipelineOwner owner_;
  std::shared_ptr<RenderDecorated> tiles_[3];
};

TEST_F(LayerCacheBudgetTest, SurfacesStayWithinTheLimitAndTheLeastRecentGoFirst) {
  const std::size_t before = layerCacheBytes();
  frame();
  EXPECT_EQ(layerCacheBytes() - before, 3 * kOne);
  frame();
  EXPECT_EQ(paints(), 3);  // all three blitted from their caches

  // Lowering the limit drops surfaces at once, least recently drawn first.
  setLayerCacheLimit(before + 2 * kOne + kOne / 2);
  EXPECT_EQ(layerCacheBytes() - before, 2 * kOne);
  const int first = tiles_[0]->debugPaintCount();
  frame();
  EXPECT_EQ(tiles_[0]->debugPaintCount(), first + 1);  // its surface was the one dropped
  EXPECT_LE(layerCacheBytes(), layerCacheLimit());

  // A boundary that alone passes the limit paints every frame, uncached.
  setLayerCacheLimit(before + kOne / 2);
  EXPECT_EQ(layerCacheBytes(), before);
  int p = paints();
  frame();
  frame();
  EXPECT_EQ(paints(), p + 6);
  EXPECT_EQ(layerCacheBytes(), before);

  // Raised again, the surfaces come back and are reused.
  setLayerCacheLimit(std::numeric_limits<std::size_t>::max());
  frame();
  p = paints();
  frame();
  EXPECT_EQ(paints(), p);
  EXPECT_EQ(layerCacheBytes() - before, 3 * kOne);

  // A node that goes takes its surface out of the budget, but for the last
  // one let go: it stays, counted, as the spare for the next layer its size.
  owner_.setRoot(nullptr);
  for (auto& t : tiles_) t.reset();
  EXPECT_EQ(layerCacheBytes(), before + kOne);

  // The next 50 × 50 boundary paints into the spare, cleared: this one
  // draws nothing, so none of the old blue may show through.
  auto empty = makeNode<RenderConstrained>(BoxConstraints::tightFor(50, 50));
  empty->setRepaintBoundary(true);
  PipelineOwner other;
  other.setRoot(empty);
  other.flushLayout({50, 50});
  CairoSurface img = paintToImage(other, {50, 50});
  EXPECT_EQ(pixelAt(img.get(), 25, 25).a, 0);
  EXPECT_EQ(layerCacheBytes(), before + kOne);  // the spare became its surface
  other.setRoot(nullptr);
  empty.reset();

  // Room made for a layer takes the spare first.
  setLayerCacheLimit(before + kOne);
  EXPECT_EQ(layerCacheBytes(), before);
}

}  // namespace
}  // namespace zevo::kit
