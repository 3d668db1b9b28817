// Implicit animations, ticker gating, cross-fades and media scopes.
#include <gtest/gtest.h>

#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/tests/pump.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/implicit_animations.h"

namespace zevo::kit {
namespace {

using testing::pump;

// Searches depth first, a node before its children, and returns the first match or null. Callers
// that use the result unchecked rely on the node being in the tree.
template <typename N>
N* findNode(RenderNode* n) {
  if (auto* hit = dynamic_cast<N*>(n)) return hit;
  for (auto& c : n->children())
    if (auto* hit = findNode<N>(c.get())) return hit;
  return nullptr;
}

class ImplicitTest : public ::testing::Test {
 protected:
  // Mounts the view and runs a frame at time 0, so later views start from a settled one.
  void show(ViewPtr v) {
    root.setView(std::move(v));
    frame(0);
  }
  void frame(double ms) {
    // Time comes only from the test: milliseconds times 1000, so 16 becomes 16000. It is set
    // before the frame is drawn, so animations move first.
    root.beginFrame(FrameTime(std::int64_t(ms * 1000)));
    pump(root, {200, 200});
  }
  double opacityNow() { return findNode<RenderOpacity>(root.renderRoot())->opacity(); }
  UiRoot root;
};

const ImplicitOptions k200{std::chrono::milliseconds(200)};

TEST_F(ImplicitTest, OpacityMovesToItsNewTargetAndStops) {
  show(animatedOpacity(1, colored(kBlack), k200));
  EXPECT_EQ(opacityNow(), 1);
  root.setView(animatedOpacity(0, colored(kBlack), k200));
  // The first frame after a change only starts the clock. The run goes from 1000 to 1200, which
  // makes 1100 its middle.
  frame(1000);
  frame(1100);
  EXPECT_NEAR(opacityNow(), 0.5, 1e-9);
  frame(1200);
  EXPECT_EQ(opacityNow(), 0);
  frame(1216);
  EXPECT_FALSE(root.needsFrame());

  // Retargeting mid-way starts from the value shown.
  root.setView(animatedOpacity(1, colored(kBlack), k200));
  frame(2000);
  frame(2100);
  // The value shown is 0.5 at this moment and becomes the new start. The run begins with the frame
  // at 2116, so 2216 is halfway from 0.5 to 0, which is 0.25.
  root.setView(animatedOpacity(0, colored(kBlack), k200));
  frame(2116);
  frame(2216);
  EXPECT_NEAR(opacityNow(), 0.25, 1e-9);
}

TEST_F(ImplicitTest, DisabledAnimationsJump) {
  root.setDisableAnimations(true);
  show(animatedOpacity(1, colored(kBlack), k200));
  root.setView(animatedOpacity(0.2, colored(kBlack), k200));
  // One short frame is enough to arrive, and nothing is left to animate.
  frame(16);
  EXPECT_EQ(opacityNow(), 0.2);
  EXPECT_FALSE(root.needsFrame());
}

TEST_F(ImplicitTest, AMutedSubtreeHoldsItsAnimation) {
  auto build = [](bool on, double o) { return tickerMode(on, animatedOpacity(o, colored(kBlack), k200)); };
  show(build(true, 1));
  // Muting and the new target arrive together, so the fade must not move even though 200 ms pass.
  root.setView(build(false, 0));
  frame(100);
  frame(300);
  EXPECT_EQ(opacityNow(), 1);
  EXPECT_FALSE(root.needsFrame());
  root.setView(build(true, 0));
  frame(400);
  frame(500);
  // Checks only that the fade is moving again, not how far it has come.
  EXPECT_LT(opacityNow(), 1);
}

TEST_F(ImplicitTest, SizeAnimatesAColumnWidth) {
  // Aligned in a corner so that the box can take its own width instead of filling the frame.
  show(align(Alignment::topLeft(), animatedSize(100, 20, colored(kBlack), k200)));
  root.setView(align(Alignment::topLeft(), animatedSize(200, 20, colored(kBlack), k200)));
  frame(1000);
  frame(1050);
  // A quarter of the way: 100 + 100 * 50 / 200 = 125.
  EXPECT_NEAR(findNode<RenderConstrained>(root.renderRoot())->size().width, 125, 1e-9);
  frame(1200);
  EXPECT_EQ(findNode<RenderConstrained>(root.renderRoot())->size().width, 200);
}

class Named : public StatefulView {
 public:
  class S : public State<Named> {
   public:
    ViewPtr build(BuildContext&) override { return colored(kBlack); }
  };
  std::unique_ptr<StateBase> createState() const override { return std::make_unique<S>(); }
};

// The children differ in their key alone, which is what tells the switcher that a new one has
// come.
ViewPtr named(const char* k) { return keyed(k, std::make_shared<Named>()); }

TEST_F(ImplicitTest, SwitcherCrossFadesAndDropsTheOldChild) {
  show(animatedSwitcher(named("a"), k200));
  RenderNode* stackNode = findNode<RenderStack>(root.renderRoot());
  ASSERT_NE(stackNode, nullptr);
  EXPECT_EQ(stackNode->children().size(), 1u);
  root.setView(animatedSwitcher(named("b"), k200));
  frame(1000);
  frame(1100);
  // In mid fade both children are in the stack, each wrapped in its own opacity node; the casts
  // below rely on that wrapping.
  ASSERT_EQ(stackNode->children().size(), 2u);
  EXPECT_NEAR(static_cast<RenderOpacity*>(stackNode->children()[0].get())->opacity(), 0.5, 1e-9);
  EXPECT_NEAR(static_cast<RenderOpacity*>(stackNode->children()[1].get())->opacity(), 0.5, 1e-9);
  frame(1200);
  frame(1216);
  // The old child is gone once the fade is over, and the one left is fully opaque.
  EXPECT_EQ(stackNode->children().size(), 1u);
  EXPECT_EQ(static_cast<RenderOpacity*>(stackNode->children()[0].get())->opacity(), 1);
  EXPECT_FALSE(root.needsFrame());
}

TEST_F(ImplicitTest, MediaFollowsTheFrameSizeAndZoom) {
  MediaData seen, zoomedSeen;
  int taps = 0;
  show(builder([&](BuildContext& ctx) {
    seen = mediaOf(ctx);
    return zoomScope(2.0, builder([&](BuildContext& inner) {
      zoomedSeen = mediaOf(inner);
      return align(Alignment::topLeft(),
                   gestureDetector({.onTap = [&] { ++taps; }}, colored(Color{1, 0, 0, 1}, sizedBox(20, 20))));
    }));
  }));
  EXPECT_EQ(seen.size, (Size{200, 200}));
  // The zoomed scope reports its size in its own larger units, so 200 shrinks to about 121.2.
  EXPECT_NEAR(zoomedSeen.size.width, 200 / 1.65, 1e-9);  // zoom clamps to 1.65
  EXPECT_NEAR(zoomedSeen.pixelRatio, 1.65, 1e-9);
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200));
  {
    CairoContext cr(cairo_create(img.get()));
    // An earlier frame has already painted the tree elsewhere; this image is new and needs
    // everything drawn.
    root.markNeedsFullRepaint();
    root.render(cr.get(), {200, 200});
  }
  EXPECT_EQ(testing::pixelAt(img.get(), 30, 30).r, 255);  // 20 px × 1.65
  // The square ends at 20 * 1.65 = 33, so 30 lies inside it and 34 is still transparent.
  EXPECT_EQ(testing::pixelAt(img.get(), 34, 34).a, 0);
  testing::FakePointer finger(root);
  finger.tap({30, 30});
  // Beyond the edge at 33, so only the first tap counts: hit testing follows the zoom just as
  // painting does.
  finger.tap({36, 36});
  EXPECT_EQ(taps, 1);
  // A requested text scale of 2 is held to 1.18.
  EXPECT_NEAR(MediaData{}.withTextScale(2).textScale, 1.18, 1e-12);
}

// Each limit belongs to the step above it, and fractions are not rounded up: 759.9 is still in
// step 1.
TEST(Media, WidthBreakpoints) {
  EXPECT_EQ(widthBreakpoint(459), 0);
  EXPECT_EQ(widthBreakpoint(460), 1);
  EXPECT_EQ(widthBreakpoint(759.9), 1);
  EXPECT_EQ(widthBreakpoint(760), 2);
  EXPECT_EQ(widthBreakpoint(1040), 3);
}

}  // namespace
}  // namespace zevo::kit
