// Layers and effects: tints, masks confined to their layer, blurred shapes,
// perspective-warped images, the blur's kept picture, fitted and capital
// text, and a golden scene of them.
#include <gtest/gtest.h>

#include <cmath>

#include "toolkit/ui/painting/path.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_layers.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/rendering/render_stack.h"
#include "toolkit/ui/rendering/tests/test_nodes.h"
#include "toolkit/ui/tests/golden.h"
#include "toolkit/ui/text/text_layout.h"

namespace zevo::kit {
namespace {

using testing::pixelAt;

using testing::at;
using testing::box;
using testing::sized;

// A square image: opaque quadrants red, green / blue, white, with a clear
// 2-px frame (so the tint must keep transparent pixels transparent).
ImageRef quadImage(int size) {
  CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size));
  CairoContext cr(cairo_create(s.get()));
  const double h = size / 2.0;
  const double colors[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    cairo_set_source_rgb(cr.get(), colors[i][0], colors[i][1], colors[i][2]);
    cairo_rectangle(cr.get(), (i % 2) * h, (i / 2) * h, h, h);
    cairo_fill(cr.get());
  }
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
  cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
  cairo_rectangle(cr.get(), 0, 0, size, size);
  cairo_rectangle(cr.get(), 2, 2, size - 4, size - 4);
  cairo_fill(cr.get());
  return shareImage(s.get());
}

TEST(ColorFilter, TintsKeepTheShapesAlpha) {
  struct Case {
    ColorFilter filter;
    testing::Pixel inside;  // over the red quadrant
  };
  const Case cases[] = {
      {ColorFilter::tint(Color{0, 0, 1, 1}), {255, 0, 0, 255}},
      {ColorFilter::tint(Color{0, 0, 1, 0.5}), {128, 0, 0, 255}},
      {ColorFilter::overlay(Color{0, 0, 1, 0.5}), {255, 128, 0, 128}},
  };
  for (const auto& c : cases) {
    for (bool throughImage : {true, false}) {
      RenderNodePtr node;
      if (throughImage) {
        node = makeNode<RenderImage>(quadImage(40), ImageOptions{.colorFilter = c.filter});
      } else {
        node = makeNode<RenderColorFiltered>(c.filter);
        node->appendChild(makeNode<RenderImage>(quadImage(40), ImageOptions{}));
      }
      auto root = makeNode<RenderAlign>(Alignment::topLeft());
      root->appendChild(node);
      CairoSurface img = renderToImage(root, {40, 40});
      const auto p = pixelAt(img.get(), 10, 10);
      EXPECT_NEAR(p.a, c.inside.a, 2) << throughImage;
      EXPECT_NEAR(p.r, c.inside.r, 2) << throughImage;
      EXPECT_NEAR(p.b, c.inside.b, 2) << throughImage;
      EXPECT_EQ(pixelAt(img.get(), 0, 0).a, 0) << "the clear frame stays clear";
    }
  }
}

TEST(MaskLayer, OperatorsOnlyTouchTheLayer) {
  // A red page under a blue child. The mask clears the left half, keeps the
  // child only in the right half (DEST_IN), or paints green into the child
  // in the right half (IN, which like DEST_IN clears what it does not cover).
  struct Case {
    BlendMode mode;
    testing::Pixel left, right;
  };
  const Case cases[] = {
      {BlendMode::clear, {255, 255, 0, 0}, {255, 0, 0, 255}},  // the page shows, not a hole
      {BlendMode::dstIn, {255, 255, 0, 0}, {255, 0, 0, 255}},  // left: mask alpha 0
      {BlendMode::srcIn, {255, 255, 0, 0}, {255, 0, 255, 0}},
  };
  for (const auto& c : cases) {
    auto stack = makeNode<RenderStack>();
    stack->appendChild(at(box(Color{1, 0, 0, 1}, 40, 20), 0, 0));
    auto layer = makeNode<RenderMaskLayer>([mode = c.mode](cairo_t* cr, Size s) {
      Path p;
      const double left = mode == BlendMode::clear ? 0 : s.width / 2;
      p.addRRect(RRect::make(Rect::fromLTWH(left, 0, s.width / 2, s.height), {}));
      drawPath(cr, p, {.color = Color{0, 1, 0, 1}, .blend = mode});
    });
    layer->appendChild(box(Color{0, 0, 1, 1}, 40, 20));
    stack->appendChild(at(layer, 0, 0));
    CairoSurface img = renderToImage(stack, {40, 20});
    const auto l = pixelAt(img.get(), 5, 10), r = pixelAt(img.get(), 35, 10);
    EXPECT_EQ(l.r, c.left.r) << int(c.mode);
    EXPECT_EQ(l.b, c.left.b) << int(c.mode);
    EXPECT_EQ(r.g, c.right.g) << int(c.mode);
    EXPECT_EQ(r.b, c.right.b) << int(c.mode);
  }
}

// A fading, moved layer: the transform hands the fade to its cached child
// (no group of its own), which must look like the group did.
TEST(Opacity, AFadeThroughATransformReachesItsLayeredChild) {
  for (bool layered : {true, false}) {
    auto stack = makeNode<RenderStack>();
    stack->appendChild(at(box(Color{1, 1, 1, 1}, 40, 20), 0, 0));
    auto page = box(Color{0, 0, 1, 1}, 20, 20);
    page->setRepaintBoundary(layered);
    auto moved = makeNode<RenderTransform>(Transform2D::translation(10, 0));
    moved->appendChild(page);
    EXPECT_EQ(moved->paintsWithAlpha(), layered);
    auto faded = makeNode<RenderOpacity>(0.5);
    faded->appendChild(moved);
    stack->appendChild(at(faded, 0, 0));
    CairoSurface img = renderToImage(stack, {40, 20});
    const auto under = pixelAt(img.get(), 5, 10), over = pixelAt(img.get(), 15, 10);
    EXPECT_EQ(under.b, 255) << layered;
    EXPECT_NEAR(over.r, 128, 2) << layered;
    EXPECT_EQ(over.b, 255) << layered;
    // The layer is blitted where it moved, whole (a group stops at the
    // transform's own box).
    if (layered) {
      EXPECT_NEAR(pixelAt(img.get(), 25, 10).r, 128, 2);
    }
  }
}

TEST(Clear, ClearsWhatItCoversForFillsAndStrokesOfAnyShape) {
  for (bool stroke : {false, true}) {
    for (bool oval : {false, true}) {
      CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40));
      CairoContext cr(cairo_create(img.get()));
      cairo_set_source_rgb(cr.get(), 1, 0, 0);
      cairo_paint(cr.get());
      Path p;
      if (oval)
        p.addOval(Rect::fromLTWH(10, 10, 20, 20));
      else
        p.addRRect(RRect::make(Rect::fromLTWH(10, 10, 20, 20), {}));
      drawPath(cr.get(), p, {.style = stroke ? PaintStyle::stroke : PaintStyle::fill, .strokeWidth = 4,
                             .blend = BlendMode::clear});
      EXPECT_EQ(pixelAt(img.get(), 28, 20).a, 0) << stroke << oval;  // on the outline
      EXPECT_EQ(pixelAt(img.get(), 20, 20).a, stroke ? 255 : 0) << stroke << oval;  // inside
      EXPECT_EQ(pixelAt(img.get(), 2, 2).a, 255) << stroke << oval;   // outside
    }
  }
}

TEST(MaskBlur, SoftensTheEdgeByItsSigmaAtAnyPixelRatio) {
  // A straight edge at x = 100 (the shape reaches far past the left side):
  // across it the alpha follows the Gaussian's integral.
  const double expected[] = {0.977, 0.5, 0.159, 0.023};  // at −2σ, 0, +σ, +2σ
  for (double sigma : {4.5, 28.0}) {
    for (int ratio : {1, 2}) {
      CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200 * ratio, 200 * ratio));
      CairoContext cr(cairo_create(img.get()));
      cairo_scale(cr.get(), ratio, ratio);
      Path half;
      half.addRRect(RRect::make(Rect{-400, -400, 100, 600}, {}));
      drawPath(cr.get(), half, {.color = kWhite, .maskBlurSigma = sigma});
      const double xs[] = {100 - 2 * sigma, 100, 100 + sigma, 100 + 2 * sigma};
      for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(pixelAt(img.get(), int(xs[i] * ratio), 100 * ratio).a, expected[i] * 255, 14)
            << "sigma " << sigma << " ratio " << ratio << " at " << i;
      if (sigma < 10) {
        EXPECT_EQ(pixelAt(img.get(), 199 * ratio, 100 * ratio).a, 0);  // nothing past 3σ
      }
    }
  }
}

TEST(Homography, MapsTheUnitSquareOntoTheQuad) {
  const std::array<Offset, 4> quad{Offset{10, 5}, Offset{90, 20}, Offset{80, 95}, Offset{5, 70}};
  const auto h = Homography::squareToQuad(quad);
  ASSERT_TRUE(h);
  const Offset unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const auto back = h->inverted();
  ASSERT_TRUE(back);
  for (int i = 0; i < 4; ++i) {
    const Offset p = h->apply(unit[i]);
    EXPECT_NEAR(p.x, quad[size_t(i)].x, 1e-9);
    EXPECT_NEAR(p.y, quad[size_t(i)].y, 1e-9);
    const Offset u = back->apply(p);
    EXPECT_NEAR(u.x, unit[i].x, 1e-9);
    EXPECT_NEAR(u.y, unit[i].y, 1e-9);
  }
  EXPECT_FALSE(Homography::squareToQuad({Offset{0, 0}, Offset{10, 0}, Offset{20, 0}, Offset{30, 0}}));
}

TEST(WarpedImage, QuadrantsLandWhereThePerspectiveSendsThem) {
  // A 112-px cover tilted away on its right side.
  const std::array<Offset, 4> corners{Offset{0, 0}, Offset{112, 20}, Offset{112, 92}, Offset{0, 112}};
  auto node = makeNode<RenderWarpedImage>(quadImage(112), corners, Size{112, 112});
  node->setRepaintBoundary(false);
  auto root = makeNode<RenderAlign>(Alignment::topLeft());
  root->appendChild(node);
  PipelineOwner owner;
  owner.setRoot(root);
  owner.flushLayout({112, 112});
  for (int ratio : {1, 2}) {
    CairoSurface img = paintToImage(owner, {112, 112}, {.pixelRatio = double(ratio)});
    const auto h = *Homography::squareToQuad(corners);
    auto sample = [&](double u, double v) {
      const Offset p = h.apply({u, v});
      return pixelAt(img.get(), int(p.x * ratio), int(p.y * ratio));
    };
    EXPECT_EQ(sample(0.25, 0.25).r, 255) << ratio;
    EXPECT_EQ(sample(0.75, 0.25).g, 255) << ratio;
    EXPECT_EQ(sample(0.25, 0.75).b, 255) << ratio;
    const auto white = sample(0.75, 0.75);
    EXPECT_EQ(white.r + white.g + white.b, 765) << ratio;
    // Above the tilted top edge: nothing.
    EXPECT_EQ(pixelAt(img.get(), 100 * ratio, 5 * ratio).a, 0) << ratio;
  }
  // The warp is made once per pixel ratio and kept across repaints.
  EXPECT_EQ(node->debugWarpCount(), 2);
  node->markNeedsPaint();
  paintToImage(owner, {112, 112}, {.pixelRatio = 2});
  EXPECT_EQ(node->debugWarpCount(), 2);
}

TEST(Blur, KeepsItsPictureWhileTheContentIsTheSame) {
  auto color = makeNode<RenderDecorated>(BoxDecoration{.color = Color{1, 0, 0, 1}});
  color->appendChild(sized(120, 80));
  auto blurNode = makeNode<RenderBlur>(12.0);
  blurNode->appendChild(color);
  auto root = makeNode<RenderAlign>(Alignment::topLeft());
  root->appendChild(blurNode);
  PipelineOwner owner;
  owner.setRoot(root);
  owner.flushLayout({120, 80});
  CairoSurface first = paintToImage(owner, {120, 80});
  EXPECT_EQ(blurNode->debugBlurCount(), 1);
  // Marked but unchanged (a full repaint): same picture, no new blur.
  color->markNeedsPaint();
  CairoSurface again = paintToImage(owner, {120, 80});
  EXPECT_EQ(blurNode->debugBlurCount(), 1);
  EXPECT_EQ(pixelAt(again.get(), 60, 40).r, pixelAt(first.get(), 60, 40).r);
  // New content: blurred again.
  color->setDecoration({.color = Color{0, 0, 1, 1}});
  CairoSurface blue = paintToImage(owner, {120, 80});
  EXPECT_EQ(blurNode->debugBlurCount(), 2);
  EXPECT_EQ(pixelAt(blue.get(), 60, 40).b, 255);
}

TEST(Text, ShrinkToFitScalesDownBeforeCutting) {
  const TextStyle style{.family = "DejaVu Sans", .size = 20};
  const std::string title = "Очень длинное название альбома";
  const double natural = measureTextWidth(title, style);
  struct Case {
    double width;
    double minShrink;
    bool fits;  // shrunk to fit without an ellipsis
  };
  const Case cases[] = {{natural + 10, 0.5, true}, {natural * 0.7, 0.5, true}, {natural * 0.3, 0.5, false}};
  for (const auto& c : cases) {
    TextLayout l({{title}}, style, ParagraphOptions{.maxLines = 1, .shrinkToFit = true, .minShrink = c.minShrink});
    l.layout(c.width);
    EXPECT_LE(l.size().width, std::ceil(c.width)) << c.width;
    EXPECT_EQ(l.isEllipsized(), !c.fits) << c.width;
    if (c.width > natural) {
      EXPECT_EQ(l.fitScale(), 1);
    } else if (c.fits) {
      EXPECT_LT(l.fitScale(), 0.75);
      EXPECT_GT(l.fitScale(), 0.6);  // as large as still fits
    } else {
      EXPECT_EQ(l.fitScale(), 0.5);
    }
  }
  // Wider again: back to full size.
  TextLayout l({{title}}, style, ParagraphOptions{.softWrap = false, .shrinkToFit = true});
  l.layout(natural * 0.7);
  l.layout(natural * 2);
  EXPECT_EQ(l.fitScale(), 1);
  EXPECT_NEAR(l.size().width, natural, 1);
}

TEST(Text, UpperCaseSpacingAndTabularFigures) {
  TextLayout upper({{"Плейлист "}, {"straße", Color{1, 0, 0, 1}}}, TextStyle{.family = "DejaVu Sans"},
                   ParagraphOptions{.upperCase = true});
  upper.layout(kInfinity);
  EXPECT_EQ(upper.text(), "ПЛЕЙЛИСТ STRASSE");
  const TextStyle base{.family = "DejaVu Sans", .size = 14};
  TextStyle spaced = base;
  spaced.letterSpacing = 1.5;
  // Spacing between the 5 characters: 4 gaps (sizes are whole pixels).
  EXPECT_NEAR(measureTextWidth("ABCDE", spaced) - measureTextWidth("ABCDE", base), 6, 1.0);
  TextStyle tnum = base;
  tnum.tabularFigures = true;
  EXPECT_NEAR(measureTextWidth("1111", tnum), measureTextWidth("8888", tnum), 0.01);
}

// The layer effects on one 200×120 image.
RenderNodePtr effectsScene() {
  auto stack = makeNode<RenderStack>();
  stack->appendChild(at(box(Color::fromARGB(0xFF202030), 200, 120), 0, 0));
  // A tilted cover and a tinted copy of it.
  const std::array<Offset, 4> corners{Offset{0, 6}, Offset{56, 0}, Offset{56, 56}, Offset{0, 50}};
  stack->appendChild(at(makeNode<RenderWarpedImage>(quadImage(112), corners, Size{56, 56}), 6, 6));
  stack->appendChild(at(makeNode<RenderImage>(quadImage(112), ImageOptions{.width = 40, .height = 40,
                                                                         .colorFilter = ColorFilter::tint(
                                                                             Color{1, 0.8, 0.2, 1})}),
                        70, 10));
  // A loupe: nearest filtering of a small source rect.
  stack->appendChild(at(makeNode<RenderImage>(quadImage(8), ImageOptions{.width = 40, .height = 40,
                                                                       .source = Rect::fromLTWH(2, 2, 4, 4),
                                                                       .filter = FilterQuality::nearest}),
                        118, 10));
  // A glow ring (blurred stroke) and a sharp ring without anti-aliasing.
  struct Rings : Painter {
    void paint(cairo_t* cr, Size) const override {
      Path ring;
      ring.addOval(Rect::fromLTWH(8, 8, 24, 24));
      drawPath(cr, ring, {.color = Color{0.3, 0.8, 1, 1}, .style = PaintStyle::stroke, .strokeWidth = 4,
                          .maskBlurSigma = 4.5});
      drawPath(cr, ring, {.color = kWhite, .style = PaintStyle::stroke, .strokeWidth = 1.5, .antialias = false});
    }
    bool shouldRepaint(const Painter&) const override { return false; }
  };
  stack->appendChild(at(makeNode<RenderCustomPaint>(std::make_shared<Rings>(), Size{40, 40}), 160, 8));
  // A fading list edge (DEST_IN ramp) with a hole cut by CLEAR.
  auto faded = makeNode<RenderMaskLayer>([](cairo_t* cr, Size s) {
    Path all;
    all.addRRect(RRect::make(Rect::fromLTWH(0, 0, s.width, s.height), {}));
    drawPath(cr, all, {.gradient = LinearGradient{.begin = Alignment::centerLeft(), .end = Alignment::centerRight(),
                                                  .colors = {kWhite, Color{1, 1, 1, 0}}},
                       .blend = BlendMode::dstIn});
    Path hole;
    hole.addOval(Rect::fromLTWH(8, 6, 14, 14));
    drawPath(cr, hole, {.blend = BlendMode::clear});
  });
  faded->appendChild(box(Color{1, 0.35, 0.4, 1}, 90, 26));
  stack->appendChild(at(faded, 6, 70));
  // Capitals and a title shrunk to fit its box.
  const TextStyle base{.family = "DejaVu Sans", .size = 12, .color = kWhite};
  stack->appendChild(at(makeNode<RenderParagraph>(std::vector<TextSpan>{{"плейлист"}}, base.withSize(9),
                                                  ParagraphOptions{.upperCase = true}),
                        104, 62));
  auto fit = makeNode<RenderLimited>(90, kInfinity);
  fit->appendChild(makeNode<RenderParagraph>(std::vector<TextSpan>{{"Название альбома"}}, base,
                                             ParagraphOptions{.maxLines = 1, .shrinkToFit = true}));
  stack->appendChild(at(fit, 104, 80));
  return stack;
}

TEST(Golden, SceneOfLayerEffects) {
  CairoSurface img = renderToImage(effectsScene(), {200, 120});
  EXPECT_TRUE(testing::matchesGolden(img.get(), "primitives_effects"));
  CairoSurface img2 = renderToImage(effectsScene(), {200, 120}, {.pixelRatio = 2});
  EXPECT_TRUE(testing::matchesGolden(img2.get(), "primitives_effects_2x"));
}

// Content held back is laid out on one frame and fills its layer on the
// next without showing; once shown, the frame only composites that layer.
TEST(PaintAhead, LaysOutThenPaintsTheLayerWithoutShowingItThenShowsItFromTheLayer) {
  auto layer = box(Color{0, 0, 1, 1}, 40, 30);
  layer->setRepaintBoundary(true);
  auto ahead = makeNode<RenderPaintAhead>(Ahead::layOut);
  auto opacity = makeNode<RenderOpacity>(0.5);
  opacity->appendChild(layer);
  ahead->appendChild(opacity);
  PipelineOwner owner;
  owner.setRoot(ahead);
  owner.flushLayout({40, 30});
  CairoSurface img = paintToImage(owner, {40, 30});
  EXPECT_EQ(layer->size(), (Size{40, 30})) << "laid out";
  EXPECT_EQ(layer->debugPaintCount(), 0) << "not painted while only laid out";
  EXPECT_EQ(pixelAt(img.get(), 20, 15).a, 0);
  HitTestResult miss;
  EXPECT_FALSE(ahead->hitTest(miss, {20, 15}));

  ahead->setAhead(Ahead::paint);
  img = paintToImage(owner, {40, 30});
  EXPECT_EQ(layer->debugPaintCount(), 1);
  EXPECT_EQ(pixelAt(img.get(), 20, 15).a, 0) << "nothing shows while ahead";
  EXPECT_FALSE(layer->needsPaint());
  EXPECT_FALSE(ahead->hitTest(miss, {20, 15}));

  ahead->setAhead(Ahead::no);
  img = paintToImage(owner, {40, 30});
  EXPECT_EQ(layer->debugPaintCount(), 1) << "shown from the layer painted ahead";
  EXPECT_NEAR(pixelAt(img.get(), 20, 15).a, 128, 2);
  EXPECT_GE(pixelAt(img.get(), 20, 15).b, 250);
  HitTestResult hit;
  EXPECT_TRUE(ahead->hitTest(hit, {20, 15}));

  // A change while ahead repaints the layer once more, still unseen.
  ahead->setAhead(Ahead::paint);
  layer->markNeedsPaint();
  img = paintToImage(owner, {40, 30});
  EXPECT_EQ(layer->debugPaintCount(), 2);
  EXPECT_EQ(pixelAt(img.get(), 20, 15).a, 0);
}

}  // namespace
}  // namespace zevo::kit
