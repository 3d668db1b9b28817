// Paths (arcs, quadratics, fill rules, blend modes), wrap layout and capture.
#include "toolkit/ui/painting/path.h"

#include <gtest/gtest.h>

#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_image.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/rendering/render_stack.h"
#include "toolkit/ui/rendering/render_wrap.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/widgets/text_field.h"

namespace zevo::kit {
namespace {

using testing::pixelAt;

// The chord is 100 long, so a radius of 50 gives exactly a half circle centred at (50, 0), and
// both radii must end up with that same outline. The probes differ by where they lie around that
// centre: (50, -40) is 40 away in the upper half, (50, -55) is beyond the radius, and (50, 10) is
// within the circle but on the far side of the closing chord.
TEST(Path, SvgArcsPickTheRightHalfAndGrowShortRadii) {
  for (double r : {50.0, 10.0}) {  // 10 cannot reach: scaled up to 50
    Path p;
    p.moveTo({0, 0}).arcToPoint({100, 0}, {r, r}, 0, {.largeArc = false, .clockwise = true}).close();
    EXPECT_TRUE(p.contains({50, -40})) << r;  // clockwise on screen: over the top
    EXPECT_FALSE(p.contains({50, 10})) << r;
    EXPECT_FALSE(p.contains({50, -55})) << r;
  }
  Path under;
  // The same chord swept the other way runs below it, where y is positive, so (50, 40) is 40 from
  // the centre and inside.
  under.moveTo({0, 0}).arcToPoint({100, 0}, {50, 50}, 0, {.clockwise = false}).close();
  EXPECT_TRUE(under.contains({50, 40}));
  // A large arc of a small circle: more than half of it.
  Path large;
  // Half the chord is 30, so the centre sits sqrt(50² - 30²) = 40 away from it, and the large arc
  // reaches up to y = -90.
  large.moveTo({0, 0}).arcToPoint({60, 0}, {50, 50}, 0, {.largeArc = true, .clockwise = true}).close();
  EXPECT_TRUE(large.contains({30, -80}));  // centre (30, -40): it bulges far up
  // This point is only 45 from the centre, so the full circle would hold it; the closing chord at
  // y = 0 cuts it off.
  EXPECT_FALSE(large.contains({30, 5}));
}

TEST(Path, QuadraticsAndEvenOddHoles) {
  Path q;
  // At its middle the curve takes a quarter of each end point and half of the control point, so y
  // = 25 - 50 + 25 = 0. The control point pulls the curve but is not on it.
  q.moveTo({0, 100}).quadTo({50, -100}, {100, 100}).close();
  EXPECT_TRUE(q.contains({50, 10}));    // the curve peaks at y = 0
  EXPECT_FALSE(q.contains({50, -10}));

  Path ring;
  ring.addRRect(RRect::make(Rect::fromLTWH(0, 0, 100, 100), {})).addOval(Rect::fromLTWH(25, 25, 50, 50));
  EXPECT_TRUE(ring.contains({50, 50}));  // non-zero: both same direction, no hole
  // The rule belongs to the path, so the same two outlines are judged again. The centre lies
  // inside both, an even count, and becomes a hole; (10, 10) lies inside the square alone and
  // stays filled.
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
  // The odd 0.3 puts the oval's left and right edges inside pixels. In row 20 it spans about 10.3
  // to 30.3, so with anti-aliasing pixel 10 would be some 70% covered and keep part of its alpha,
  // which the loop below would catch.
  hole.addOval(Rect::fromLTWH(10.3, 10.3, 20, 20));
  // Destination-out scales what is already there by one minus the source alpha, so the source's
  // colour channels play no part and an opaque shape erases to 0.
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
  // Two children take 40 + 10 + 40 = 90 of the 100 available, and a third would need 140, so five
  // children make three runs. The height is 3 × 20 + 2 × 5 = 70, while the expected width is the
  // whole 100 and not the 90 in use.
  auto w = makeNode<RenderWrap>(WrapOptions{.spacing = 10, .runSpacing = 5});
  for (int i = 0; i < 5; ++i) w->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(40, 20)));
  w->layout(BoxConstraints::loose({100, 500}));
  EXPECT_EQ(w->size(), (Size{100, 70}));
  const Offset expect[] = {{0, 0}, {50, 0}, {0, 25}, {50, 25}, {0, 50}};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w->children()[size_t(i)]->parentData().offset, expect[i]) << i;
}

TEST(Capture, ANodeAtAPixelRatio) {
  auto box = makeNode<RenderDecorated>(BoxDecoration{.color = Color{0, 1, 0, 1}});
  box->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(30, 20)));
  // Captures need a size, so layout runs first; with no limits given, the box takes the 30 by 20
  // of its child. At 2.5 that is 75 by 50 pixels, and the probe below reads the very last one to
  // show that the fill reaches the corner.
  box->layout(BoxConstraints{});
  CairoSurface img = captureNode(*box, 2.5);
  EXPECT_EQ(cairo_image_surface_get_width(img.get()), 75);
  EXPECT_EQ(cairo_image_surface_get_height(img.get()), 50);
  EXPECT_EQ(pixelAt(img.get(), 74, 49).g, 255);
}

// A cached layer on a HiDPI surface (device scale 2, as GTK gives a window
// at scale factor 2) is drawn at device resolution and in the right place.
TEST(RepaintBoundary, HonoursTheSurfaceDeviceScale) {
  auto root = makeNode<RenderPadding>(EdgeInsets::only(10, 5, 0, 0));
  // RenderAlign loosens the constraints it hands on. Without it, a minimum coming from the root
  // would stretch the box beyond 20 by 10 and move the edges probed below.
  auto align = makeNode<RenderAlign>(Alignment::topLeft());
  auto box = makeNode<RenderDecorated>(BoxDecoration{.color = Color{1, 0, 0, 1}});
  box->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(20, 10)));
  box->setRepaintBoundary(true);
  align->appendChild(box);
  root->appendChild(align);
  PipelineOwner owner;
  owner.setRoot(root);
  owner.flushLayout({50, 50});
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100));
  // The box covers (10, 5) to (30, 15) in logical units, so at scale 2 it fills device pixels 20
  // to 59 across and 10 to 29 down. The probes read its first and last pixel and the ones
  // diagonally just outside.
  cairo_surface_set_device_scale(img.get(), 2, 2);
  {
    CairoContext cr(cairo_create(img.get()));
    owner.paint(cr.get());
  }
  EXPECT_EQ(pixelAt(img.get(), 20, 10).r, 255);  // (10, 5) logical
  EXPECT_EQ(pixelAt(img.get(), 59, 29).r, 255);  // the last device pixel of 20×10
  EXPECT_EQ(pixelAt(img.get(), 60, 30).a, 0);
  EXPECT_EQ(pixelAt(img.get(), 19, 9).a, 0);
}

// More primitives on one 200×120 image: an image from a source rect,
// even-odd fill, a dashed arc, a soft glow, wrapped chips and an edited line.
RenderNodePtr moreScene() {
  auto stack = makeNode<RenderStack>();
  auto place = [&](RenderNodePtr n, double l, double t) {
    stack->appendChild(n);
    n->parentData().left = l;
    n->parentData().top = t;
  };
  // Opaque and as large as the golden image, so no pixel of the result depends on what lies behind
  // the scene.
  auto bg = makeNode<RenderDecorated>(BoxDecoration{.color = Color::fromARGB(0xFF14141C)});
  bg->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(200, 120)));
  place(bg, 0, 0);

  CairoSurface q(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
  {
    CairoContext cr(cairo_create(q.get()));
    const double colors[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
      cairo_set_source_rgb(cr.get(), colors[i][0], colors[i][1], colors[i][2]);
      // The index picks a quadrant of 2 by 2 pixels: i = 1 is green at (2, 0), i = 2 is blue at
      // (0, 2).
      cairo_rectangle(cr.get(), (i % 2) * 2, (i / 2) * 2, 2, 2);
      cairo_fill(cr.get());
    }
  }
  // The source rect takes the top half, red and green only. It is stretched 9 times across and 18
  // times down, and nearest filtering keeps the border between the colours hard.
  place(makeNode<RenderImage>(shareImage(q.get()), ImageOptions{.width = 36, .height = 36,
                                                               .source = Rect::fromLTWH(0, 0, 4, 2),
                                                               .fit = BoxFit::fill,
                                                               .filter = FilterQuality::nearest}),
        8, 8);

  class Shapes : public Painter {
   public:
    void paint(cairo_t* cr, Size) const override {
      Path ring;
      ring.addOval(Rect::fromLTWH(0, 0, 36, 36)).addOval(Rect::fromLTWH(10, 10, 16, 16)).setFillRule(FillRule::evenOdd);
      // The first and last colours match, so the sweep closes without a visible seam.
      drawPath(cr, ring, {.gradient = SweepGradient{.colors = {Color{1, 0.3, 0.3, 1}, Color{0.3, 0.3, 1, 1},
                                                                Color{1, 0.3, 0.3, 1}}}});
      Path arc;
      // The chord is 36 and the radius 18, giving a half circle that peaks at y = 12. It is left
      // open, so the stroke has no base line.
      arc.moveTo({44, 30}).arcToPoint({80, 30}, {18, 18}, 0, {.clockwise = true});
      drawPath(cr, arc, {.color = kWhite, .style = PaintStyle::stroke, .strokeWidth = 2, .dashes = {5, 4}});
    }
    // The painter holds no state, so one instance draws the same as another.
    bool shouldRepaint(const Painter&) const override { return false; }
  };
  place(makeNode<RenderCustomPaint>(std::make_shared<Shapes>(), Size{90, 40}), 52, 6);

  // A sigma of 6 spreads 18 pixels past the 24 pixel dot, so the glow runs from x = 138 to 198 and
  // stays within the image width.
  auto glow = makeNode<RenderBlur>(6, BlurEdge::transparent);
  auto dot = makeNode<RenderDecorated>(BoxDecoration{.color = Color{0.2, 0.9, 0.6, 1}, .shape = BoxShape::circle});
  dot->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(24, 24)));
  glow->appendChild(dot);
  place(glow, 156, 10);

  auto chips = makeNode<RenderWrap>(WrapOptions{.spacing = 4, .runSpacing = 4});
  for (const char* t : {"рок", "инди", "lo-fi", "джаз", "synth"}) {
    auto chip = makeNode<RenderDecorated>(BoxDecoration{.color = Color{1, 1, 1, 0.15},
                                                        .borderRadius = BorderRadius::circular(999)});
    auto pad = makeNode<RenderPadding>(EdgeInsets::symmetric(6, 2));
    // Text widths decide where the chips wrap, so another font would change the line breaks as
    // well as the glyphs.
    pad->appendChild(makeNode<RenderParagraph>(std::vector<TextSpan>{{t}},
                                               TextStyle{.family = "DejaVu Sans", .size = 9, .color = kWhite},
                                               ParagraphOptions{}));
    chip->appendChild(pad);
    chips->appendChild(chip);
  }
  // Lowers the maximum width to 110 so that the chips have to wrap; infinity leaves the height
  // limit as it came.
  auto chipBox = makeNode<RenderLimited>(110, kInfinity);
  chipBox->appendChild(chips);
  place(chipBox, 8, 52);

  auto field = makeNode<RenderEditable>();
  field->setState("Поиск треков", {2, 6}, "", true, TextStyle{.family = "DejaVu Sans", .size = 11, .color = kWhite},
                  "", TextStyle{.family = "DejaVu Sans", .size = 11}, kWhite, Color{0.3, 0.6, 1, 0.5});
  auto fieldBox = makeNode<RenderConstrained>(BoxConstraints::tightFor(120, 16));
  fieldBox->appendChild(field);
  place(fieldBox, 8, 96);
  return stack;
}

TEST(Golden, MorePrimitives) {
  // Uses the default pixel ratio of 1, so one logical unit is one pixel of the golden.
  CairoSurface img = renderToImage(moreScene(), {200, 120});
  EXPECT_TRUE(testing::matchesGolden(img.get(), "primitives_more"));
}

}  // namespace
}  // namespace zevo::kit
