// A subtree drawn as a plane turned in depth: where its points land, what
// the painted pixels show, and which repaints reuse the kept pictures.
#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_stack.h"
#include "toolkit/ui/rendering/render_tilt.h"
#include "toolkit/ui/tests/golden.h"

namespace zevo::kit {
namespace {

TEST(TiltedPoint, FollowsTheTurnsAndThePerspective) {
  struct Case {
    Offset p;
    double rx, ry, depth;
    Offset expected;
  };
  // The right corner under a turn of 0.1 about the vertical axis: x = cos·56,
  // z = −sin·56, w = 1 + 0.002·z.
  const double w = 1 - 0.002 * std::sin(0.1) * 56;
  const Case cases[] = {
      {{56, 56}, 0, 0, 0.002, {56, 56}},
      {{-30, 12}, 0, 0, 0.5, {-30, 12}},
      {{56, 56}, 0, 0.1, 0.002, {std::cos(0.1) * 56 / w, 56 / w}},
      {{0, 0}, 0.3, -0.2, 0.01, {0, 0}},
      // Without perspective a turn only foreshortens.
      {{40, -40}, 0.5, 0, 0, {40, -40 * std::cos(0.5)}},
  };
  for (const Case& c : cases) {
    const auto got = tiltedPoint(c.p, c.rx, c.ry, c.depth);
    ASSERT_TRUE(got);
    EXPECT_NEAR(got->x, c.expected.x, 1e-9)
        << c.p.x << "," << c.p.y << " rx " << c.rx << " ry " << c.ry;
    EXPECT_NEAR(got->y, c.expected.y, 1e-9)
        << c.p.x << "," << c.p.y << " rx " << c.rx << " ry " << c.ry;
  }
  // The edge a turn brings nearer is drawn larger: right for a positive turn
  // about the vertical axis, bottom for a negative one about the horizontal.
  EXPECT_GT(tiltedPoint({56, 56}, 0, 0.1, 0.002)->y, tiltedPoint({-56, 56}, 0, 0.1, 0.002)->y);
  EXPECT_GT(tiltedPoint({56, 56}, -0.1, 0, 0.002)->x, tiltedPoint({56, -56}, -0.1, 0, 0.002)->x);
  // Behind the eye there is nothing to draw.
  EXPECT_FALSE(tiltedPoint({1000, 0}, 0, 1.0, 0.01));
}

struct Scene {
  std::shared_ptr<RenderTilt> tilt = makeNode<RenderTilt>();
  std::shared_ptr<RenderDecorated> box =
      makeNode<RenderDecorated>(BoxDecoration{.color = Color::fromARGB(0xFFFF0000)});
  RenderNodePtr root = makeNode<RenderStack>();
  PipelineOwner owner;
  CairoSurface image;
  Scene() {
    box->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(100, 100)));
    tilt->appendChild(box);
    tilt->parentData().left = 50;
    tilt->parentData().top = 50;
    root->appendChild(tilt);
    owner.setRoot(root);
  }
  cairo_surface_t* render() {
    owner.flushLayout({200, 200});
    image = paintToImage(owner, {200, 200});
    return image.get();
  }
};

bool red(cairo_surface_t* img, int x, int y) {
  const testing::Pixel p = testing::pixelAt(img, x, y);
  return p.a > 200 && p.r > 200 && p.g < 40;
}
bool clear(cairo_surface_t* img, int x, int y) {
  return testing::pixelAt(img, x, y).a < 20;
}

TEST(RenderTilt, DrawsTheNearEdgeTallerAndTheFarEdgeShorter) {
  Scene s;
  // A strong turn, so the shapes differ by whole pixels: the right edge comes
  // to x ≈ 148 spanning y ≈ 45…155, the left one to x ≈ 60 spanning 55…145.
  s.tilt->setTilt(0, 0.5, 0.004);
  cairo_surface_t* img = s.render();
  EXPECT_TRUE(red(img, 100, 100));
  EXPECT_TRUE(red(img, 145, 48));
  EXPECT_TRUE(red(img, 145, 152));
  EXPECT_TRUE(clear(img, 63, 50)) << "the far edge is shorter";
  EXPECT_TRUE(red(img, 63, 100));
  EXPECT_TRUE(clear(img, 55, 100)) << "the far edge moved inwards";
  EXPECT_TRUE(clear(img, 152, 100)) << "the near edge stays inside its box's reach";
}

TEST(RenderTilt, NoTurnPaintsLikeTheChildAlone) {
  Scene tilted, plain;
  plain.root->removeChild(plain.tilt.get());
  plain.tilt->removeChild(plain.box.get());
  plain.box->parentData().left = 50;
  plain.box->parentData().top = 50;
  plain.root->appendChild(plain.box);
  cairo_surface_t* ia = tilted.render();
  cairo_surface_t* ib = plain.render();
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 200; x += 7) {
      const testing::Pixel p = testing::pixelAt(ia, x, y), q = testing::pixelAt(ib, x, y);
      ASSERT_TRUE(p.a == q.a && p.r == q.r && p.g == q.g && p.b == q.b) << x << "," << y;
    }
  EXPECT_EQ(tilted.tilt->debugPictureCount(), 0);
}

TEST(RenderTilt, KeepsItsPicturesUntilTheChildOrTheTurnChanges) {
  Scene s;
  s.tilt->setTilt(0.05, 0.1, 0.002, EdgeInsets::all(10));
  s.render();
  EXPECT_EQ(s.tilt->debugPictureCount(), 1);
  EXPECT_EQ(s.tilt->debugWarpCount(), 1);
  // A repaint from above (a sibling changed) draws the kept warp.
  s.root->markNeedsPaint();
  s.render();
  EXPECT_EQ(s.tilt->debugPictureCount(), 1);
  EXPECT_EQ(s.tilt->debugWarpCount(), 1);
  // A new turn warps the kept picture again.
  s.tilt->setTilt(0.05, -0.1, 0.002, EdgeInsets::all(10));
  cairo_surface_t* img = s.render();
  EXPECT_EQ(s.tilt->debugPictureCount(), 1);
  EXPECT_EQ(s.tilt->debugWarpCount(), 2);
  EXPECT_TRUE(red(img, 100, 100));
  // A change below draws the child again, in its new colour.
  s.box->setDecoration(BoxDecoration{.color = Color::fromARGB(0xFF0000FF)});
  img = s.render();
  EXPECT_EQ(s.tilt->debugPictureCount(), 2);
  EXPECT_EQ(s.tilt->debugWarpCount(), 3);
  const testing::Pixel p = testing::pixelAt(img, 100, 100);
  EXPECT_GT(p.b, 200);
  EXPECT_LT(p.r, 40);
}

}  // namespace
}  // namespace zevo::kit
