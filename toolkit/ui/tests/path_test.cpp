// Paths (arcs, quadratics, fill rules, blend modes), wrap layout and capture.
#include <gtest/gtest.h>

#include "toolkit/ui/headless.h"
#include "toolkit/ui/path.h"
#include "toolkit/ui/render_box.h"
#include "toolkit/ui/render_effects.h"
#include "toolkit/ui/render_wrap.h"
#include "toolkit/ui/tests/golden.h"

namespace zevo::kit {
namespace {

using testing::pixelAt;

TEST(Path, SvgArcsPickTheRightHalfAndGrowShortRadii) {
  for (double r : {50.0, 10.0}) {  // 10 cannot reach: scaled up to 50
    Path p;
    // The ends are 100 apart, so a radius of 50 just spans them as a half circle around (50, 0).
    // That is why y = -40 is inside and y = -55 is outside for both radii.
    p.moveTo({0, 0}).arcToPoint({100, 0}, {r, r}, 0, {.largeArc = false, .clockwise = true}).close();
    EXPECT_TRUE(p.contains({50, -40})) << r;  // clockwise on screen: over the top
    EXPECT_FALSE(p.contains({50, 10})) << r;
    EXPECT_FALSE(p.contains({50, -55})) << r;
  }
  Path under;
  // The same ends with the opposite sweep, so the half circle hangs below the chord, where y is
  // positive.
  under.moveTo({0, 0}).arcToPoint({100, 0}, {50, 50}, 0, {.clockwise = false}).close();
  EXPECT_TRUE(under.contains({50, 40}));
  // A large arc of a small circle: more than half of it.
  Path large;
  // Half the chord is 30 and the radius 50, so the centre lies sqrt(2500 - 900) = 40 away from the
  // chord and the top is at y = -90. The point (30, 5) is within the full circle, but close() cuts
  // the shape along y = 0.
  large.moveTo({0, 0}).arcToPoint({60, 0}, {50, 50}, 0, {.largeArc = true, .clockwise = true}).close();
  EXPECT_TRUE(large.contains({30, -80}));  // centre (30, -40): it bulges far up
  EXPECT_FALSE(large.contains({30, 5}));
}

TEST(Path, QuadraticsAndEvenOddHoles) {
  Path q;
  // A quadratic does not reach its control point: at the middle, y is 0.25 * 100 - 0.5 * 100 +
  // 0.25 * 100 = 0.
  q.moveTo({0, 100}).quadTo({50, -100}, {100, 100}).close();
  EXPECT_TRUE(q.contains({50, 10}));    // the curve peaks at y = 0
  EXPECT_FALSE(q.contains({50, -10}));

  Path ring;
  ring.addRRect(RRect::make(Rect::fromLTWH(0, 0, 100, 100), {})).addOval(Rect::fromLTWH(25, 25, 50, 50));
  EXPECT_TRUE(ring.contains({50, 50}));  // non-zero: both same direction, no hole
  // The centre is enclosed twice. Non-zero counts 2 as filled, even-odd counts it as a hole; (10,
  // 10) is enclosed once and stays filled either way.
  ring.setFillRule(FillRule::evenOdd);
  EXPECT_FALSE(ring.contains({50, 50}));
  EXPECT_TRUE(ring.contains({10, 10}));
}

TEST(Path, BlendModesAndNoAntialias) {
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40));
  CairoContext cr(cairo_create(img.get()));
  Path all;
  all.addRRect(RRect::make(Rect::fromLTWH(0, 0, 40, 40), {}));
  drawPath(cr.get(), all, {.color = Color{1, 0, 0, 1}});
  Path hole;
  // The fractional origin puts the edge inside pixels, so anti-aliasing would leave partly
  // transparent ones along row 20.
  hole.addOval(Rect::fromLTWH(10.3, 10.3, 20, 20));
  // dstOut keeps the destination times one minus the source alpha, so the fill erases what was
  // drawn and its colour does not show. The red square has to be painted first.
  drawPath(cr.get(), hole, {.blend = BlendMode::dstOut, .antialias = false});
  EXPECT_EQ(pixelAt(img.get(), 20, 20).a, 0);
  EXPECT_EQ(pixelAt(img.get(), 2, 2).a, 255);
  // Without anti-aliasing every pixel is all or nothing.
  for (int x = 0; x < 40; ++x) {
    const int a = pixelAt(img.get(), x, 20).a;
    EXPECT_TRUE(a == 0 || a == 255) << x << ": " << a;
  }
}

TEST(Wrap, StartsANewRunWhenTheNextChildDoesNotFit) {
  auto w = makeNode<RenderWrap>(WrapOptions{.spacing = 10, .runSpacing = 5});
  for (int i = 0; i < 5; ++i) w->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(40, 20)));
  w->layout(BoxConstraints::loose({100, 500}));
  // Two children take 40 + 10 + 40 = 90 of the 100 px, and a third would need 140. Five children
  // make three runs, 3 * 20 + 2 * 5 = 70 high. The width is the full 100 offered, not the 90 used.
  EXPECT_EQ(w->size(), (Size{100, 70}));
  const Offset expect[] = {{0, 0}, {50, 0}, {0, 25}, {50, 25}, {0, 50}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w->children()[size_t(i)]->parentData().offset, expect[i]) << i;
}

TEST(Capture, ANodeAtAPixelRatio) {
  auto box = makeNode<RenderDecorated>(BoxDecoration{.color = Color{0, 1, 0, 1}});
  box->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(30, 20)));
  // Has to come before the capture, which takes the image size from the laid-out node: 30 x 20 at
  // a ratio of 2.5 gives 75 x 50.
  box->layout(BoxConstraints{});
  CairoSurface img = captureNode(*box, 2.5);
  EXPECT_EQ(cairo_image_surface_get_width(img.get()), 75);
  EXPECT_EQ(cairo_image_surface_get_height(img.get()), 50);
  // The last pixel in both directions, so the drawing is scaled along with the image and fills it
  // to the corner.
  EXPECT_EQ(pixelAt(img.get(), 74, 49).g, 255);
}

}  // namespace
}  // namespace zevo::kit
