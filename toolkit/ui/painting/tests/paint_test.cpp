// Painting: outlines, gradients, shadows, layers, text and the golden scene.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/painting/blur.h"
#include "toolkit/ui/painting/decoration.h"
#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_flex.h"
#include "toolkit/ui/rendering/render_image.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/rendering/render_stack.h"
#include "toolkit/ui/tests/golden.h"

namespace zevo::kit {
namespace {

using testing::matchesGolden;
using testing::pixelAt;

// RRect::make scales all radii by one factor when two on a side add up to more than that side. A
// circular 999 on a 100 by 40 box gives 999 + 999 = 1998 against a height of 40, so each radius
// becomes 999 * 40 / 1998 = 20. In the third case the first and last radii share the left side, 30
// + 30 = 60 against 40, and shrink by 2/3 to 20. Negative radii become 0, and an empty rect has no
// room for any radius.
TEST(RRect, RadiiThatDoNotFitScaleTogether) {
  struct Case {
    Rect rect;
    BorderRadius in;
    BorderRadius out;
  } cases[] = {
      {Rect::fromLTWH(0, 0, 100, 40), BorderRadius::circular(999), BorderRadius::circular(20)},  // pill
      {Rect::fromLTWH(0, 0, 100, 40), BorderRadius::circular(8), BorderRadius::circular(8)},
      {Rect::fromLTWH(0, 0, 100, 40), BorderRadius::only(30, 0, 0, 30), BorderRadius::only(20, 0, 0, 20)},
      {Rect::fromLTWH(0, 0, 40, 40), BorderRadius::only(-5, 10, 0, 0), BorderRadius::only(0, 10, 0, 0)},
      {Rect::fromLTWH(0, 0, 0, 0), BorderRadius::circular(5), BorderRadius::circular(0)},
  };
  for (const auto& c : cases) EXPECT_EQ(RRect::make(c.rect, c.in).radius, c.out);
}

// The pill has radius 20, so its left cap is centred at (20, 20) and its right one at (80, 20).
// The points (1, 1) and (99, 39) lie 19 off on both axes, about 26.9 from their centre and so
// outside, while (20, 1) is only 19 away.
TEST(RRect, ContainsExcludesCutCorners) {
  const RRect pill = RRect::make(Rect::fromLTWH(0, 0, 100, 40), BorderRadius::circular(999));
  EXPECT_FALSE(pill.contains({1, 1}));
  EXPECT_TRUE(pill.contains({20, 1}));
  EXPECT_TRUE(pill.contains({50, 20}));
  EXPECT_FALSE(pill.contains({99, 39}));
}

TEST(Gradient, StopsInterpolate) {
  // With an empty stop list the colours are spread evenly, here at 0, 0.5 and 1. A position of
  // 0.25 is then halfway from black to white, which makes green 0.5.
  const std::vector<Color> colors{kBlack, kWhite, Color{1, 0, 0, 1}};
  EXPECT_EQ(sampleStops(colors, {}, 0), kBlack);
  EXPECT_NEAR(sampleStops(colors, {}, 0.25).g, 0.5, 1e-9);
  // With stops given, a position exactly on a stop returns that stop's colour unmixed.
  EXPECT_EQ(sampleStops(colors, {0, 0.8, 1}, 0.8), kWhite);
  // A position past the last stop is held at the last colour instead of running on or wrapping
  // round.
  EXPECT_EQ(sampleStops(colors, {}, 2), (Color{1, 0, 0, 1}));
}

TEST(Gradient, SweepRunsClockwiseFromTheStartAngle) {
  BoxDecoration d;
  d.gradient = SweepGradient{.colors = {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}}};
  CairoSurface img = renderToImage(makeNode<RenderDecorated>(d), {100, 100});
  // The centre is (50, 50) and y grows downwards, so a clockwise sweep from the right first meets
  // the pixels just below the axis. The two samples on the right lie on either side of the seam,
  // where the last colour meets the first.
  const auto justBelowRight = pixelAt(img.get(), 95, 52);  // angle ≈ 0+: red
  const auto left = pixelAt(img.get(), 5, 50);              // angle π: halfway
  const auto justAboveRight = pixelAt(img.get(), 95, 47);   // angle ≈ 2π-: blue
  EXPECT_GT(justBelowRight.r, 230);
  EXPECT_NEAR(left.r, 128, 12);
  EXPECT_NEAR(left.b, 128, 12);
  EXPECT_GT(justAboveRight.b, 230);
}

// A rounded box or border ring copied through the cache covers each pixel
// as the shape filled in place does, in each box's own colour, on whole
// pixels and between them.
TEST(Decoration, CachedShapesMatchTheShapesFilledInPlace) {
  struct Case {
    Offset at;
    Color color;
    double width, radius;  // width 0: the box filled
  } cases[] = {
      {{10, 10}, Color{1, 0, 0, 1}, 1, 20},
      {{10, 10}, Color{0, 0, 1, 0.5}, 1, 20},  // same shape, another colour
      {{3, 7}, Color{0, 1, 0, 1}, 2, 14},
      {{10.5, 10.25}, Color{1, 1, 1, 1}, 1, 20},  // off the pixel grid: filled in place
      {{10, 10}, Color{1, 0.5, 0, 1}, 0, 14},
      {{10, 10}, Color{0, 0.5, 1, 0.6}, 0, 14},
      {{2.5, 4}, Color{1, 1, 1, 1}, 0, 9},
  };
  for (const auto& c : cases) {
    // The farthest box ends at 10.5 + 90 = 100.5 across and 10.25 + 60 = 70.25 down, so each case
    // fits on the 110 by 80 surfaces without being cut.
    const Rect box = Rect::fromLTWH(c.at.x, c.at.y, 90, 60);
    BoxDecoration d;
    d.borderRadius = BorderRadius::circular(c.radius);
    if (c.width > 0)
      d.border = BorderSide{c.color, c.width};
    else
      d.color = c.color;
    CairoSurface cached(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 110, 80));
    CairoSurface direct(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 110, 80));
    {
      // The inner block ends the context's life before the surface's bytes are read below.
      CairoContext cr(cairo_create(cached.get()));
      paintDecoration(cr.get(), d, box, 1);
      paintDecoration(cr.get(), d, box, 1);  // the second copy comes from the cache
    }
    {
      CairoContext cr(cairo_create(direct.get()));
      // Drawn twice because the cached side is painted twice too. A translucent colour builds up,
      // for instance alpha 0.5 over itself gives 0.75, so a single pass here would not match.
      for (int i = 0; i < 2; ++i) {
        const RRect outer = RRect::make(box, d.borderRadius);
        addRRectPath(cr.get(), outer);
        // A border is the area between the outer shape and the same shape shrunk by the width.
        // Under the even-odd rule the inner area is enclosed twice and stays empty. With the
        // non-zero rule, two outlines running the same way would fill the whole box.
        if (c.width > 0) {
          addRRectPath(cr.get(), outer.inflate(-c.width));
          cairo_set_fill_rule(cr.get(), CAIRO_FILL_RULE_EVEN_ODD);
        }
        cairo_set_source_rgba(cr.get(), c.color.r, c.color.g, c.color.b, c.color.a);
        cairo_fill(cr.get());
      }
    }
    // Cairo asks for a flush before a surface's memory is read directly, since drawing may still
    // be pending.
    cairo_surface_flush(cached.get());
    cairo_surface_flush(direct.get());
    const unsigned char* a = cairo_image_surface_get_data(cached.get());
    const unsigned char* b = cairo_image_surface_get_data(direct.get());
    // One stride serves both surfaces because they have the same format and width.
    const int stride = cairo_image_surface_get_stride(cached.get());
    int worst = 0, painted = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 110 * 4; ++x) {
        // The comparison goes byte by byte over all four channels and keeps the largest
        // difference, so a single wrong pixel fails the case.
        worst = std::max(worst, std::abs(int(a[y * stride + x]) - int(b[y * stride + x])));
        // In ARGB32 on a little-endian machine the alpha is the fourth byte of a pixel, so this
        // counts each pixel with some coverage once.
        if (x % 4 == 3 && b[y * stride + x] > 0) ++painted;
      }
    // Up to 2 levels of 255 are allowed for rounding, as a copied mask and a direct fill need not
    // round alike.
    EXPECT_LE(worst, 2) << c.at.x << "," << c.at.y << " width " << c.width;
    // Two blank surfaces would also match, so this makes sure something was drawn. The smallest
    // shape is the ring of width 1 and radius 20, about 300 - 160 + 126 = 266 pixels round.
    EXPECT_GT(painted, 250) << c.at.x << "," << c.at.y;  // the shape is there at all
  }
}

TEST(Blur, GaussianSpreadsAPointSymmetricallyAndKeepsMass) {
  CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_A8, 41, 41));
  cairo_surface_flush(img.get());
  unsigned char* d = cairo_image_surface_get_data(img.get());
  const int stride = cairo_image_surface_get_stride(img.get());
  // An 11 by 11 block centred on (20, 20). It leaves 15 pixels to each edge, five times the sigma
  // of 3, so hardly anything is blurred off the image and the sum can be compared.
  for (int y = 15; y < 26; ++y)
    for (int x = 15; x < 26; ++x) d[y * stride + x] = 255;
  // Cairo has to be told that the pixels were changed behind its back before the surface is used
  // again.
  cairo_surface_mark_dirty(img.get());
  // The result is read back through the same pointer, so the test relies on the blur writing into
  // this surface's own memory.
  gaussianBlur(img.get(), 3);
  long sum = 0;
  for (int y = 0; y < 41; ++y)
    for (int x = 0; x < 41; ++x) sum += d[y * stride + x];
  // A blur moves coverage about without adding or losing any. The 121 full pixels add up to 30855,
  // and 3 percent, about 926, is left for rounding to whole bytes.
  EXPECT_NEAR(double(sum), 121.0 * 255, 121.0 * 255 * 0.03);
  // Columns 10 and 30 are both 10 away from the centre column 20, and the next check does the same
  // for rows. A kernel shifted by even one pixel would break the equality.
  EXPECT_EQ(d[20 * stride + 10], d[20 * stride + 30]);
  EXPECT_EQ(d[10 * stride + 20], d[30 * stride + 20]);
  EXPECT_LT(d[20 * stride + 20], 255);
  // Column 12 is 3 pixels outside the block, which starts at 15, so any value here was spread
  // there by the blur.
  EXPECT_GT(d[20 * stride + 12], 0);
}

TEST(Shadow, EqualShapesBlurOnce) {
  // The cache outlives a single test, so it is emptied first; otherwise shadows from earlier tests
  // could change the counts below.
  clearShadowCache();
  auto row = makeNode<RenderFlex>(FlexOptions{.spacing = 10});
  BoxDecoration card{.color = kWhite, .borderRadius = BorderRadius::circular(8),
                     .boxShadow = {BoxShadow{.color = Color::fromARGB(0x80000000), .offset = {0, 2}, .blurRadius = 12}}};
  // The cards differ only in where the row puts them. The first one blurs and stores the shadow,
  // and the other three find it, which requires that position plays no part in the lookup.
  for (int i = 0; i < 4; ++i) {
    auto c = makeNode<RenderDecorated>(card);
    c->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(30, 30)));
    row->appendChild(c);
  }
  renderToImage(row, {200, 60});
  const auto s = shadowCacheStats();
  EXPECT_EQ(s.misses, 1u);
  EXPECT_EQ(s.hits, 3u);
  EXPECT_EQ(s.entries, 1u);
}

TEST(Layers, OpacityAndClipApply) {
  auto stack = makeNode<RenderStack>();
  auto clip = makeNode<RenderClip>(ClipShape::rrect);
  clip->setRadius(BorderRadius::circular(999));
  // The opacity node sits inside the clip, so the half-transparent layer is what gets cut to the
  // pill.
  auto op = makeNode<RenderOpacity>(0.5);
  auto fill = makeNode<RenderDecorated>(BoxDecoration{.color = Color{0, 0, 1, 1}});
  fill->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(100, 40)));
  op->appendChild(fill);
  clip->appendChild(op);
  stack->appendChild(clip);
  CairoSurface img = renderToImage(stack, {100, 40});
  EXPECT_EQ(pixelAt(img.get(), 0, 0).a, 0);            // cut corner
  EXPECT_NEAR(pixelAt(img.get(), 50, 20).a, 128, 2);   // half opacity
  // ARGB32 stores colour multiplied by alpha, which would be about 128 here. A reading of 255
  // shows that pixelAt divides the alpha out again.
  EXPECT_EQ(pixelAt(img.get(), 50, 20).b, 255);
}

TEST(RepaintBoundary, CleanBoundariesAreBlittedNotRepainted) {
  PipelineOwner owner;
  auto root = makeNode<RenderFlex>();
  auto left = makeNode<RenderDecorated>(BoxDecoration{.color = kBlack});
  auto right = makeNode<RenderDecorated>(BoxDecoration{.color = kWhite});
  left->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(50, 50)));
  right->appendChild(makeNode<RenderConstrained>(BoxConstraints::tightFor(50, 50)));
  // Each half gets its own boundary so that it can be repainted, or kept, without the other.
  left->setRepaintBoundary(true);
  right->setRepaintBoundary(true);
  root->appendChild(left);
  root->appendChild(right);
  owner.setRoot(root);
  owner.flushLayout({100, 50});
  // The first pass has nothing stored yet, so both halves paint once and nothing is left dirty.
  paintToImage(owner, {100, 50});
  EXPECT_EQ(left->debugPaintCount(), 1);
  EXPECT_EQ(right->debugPaintCount(), 1);
  EXPECT_FALSE(owner.hasDirtyPaint());

  // Only the right half is changed, so the next pass raises its count to 2 and leaves the left at
  // 1.
  right->setDecoration(BoxDecoration{.color = Color{1, 0, 0, 1}});
  EXPECT_TRUE(owner.hasDirtyPaint());
  CairoSurface img = paintToImage(owner, {100, 50});
  EXPECT_EQ(left->debugPaintCount(), 1);
  EXPECT_EQ(right->debugPaintCount(), 2);
  // The left half must still appear in the new image although it was not painted again. Opaque
  // black tells a copied half from a missing one, whose alpha would be 0.
  EXPECT_EQ(pixelAt(img.get(), 10, 10).r, 0);
  EXPECT_EQ(pixelAt(img.get(), 10, 10).a, 255);
  EXPECT_EQ(pixelAt(img.get(), 60, 10).r, 255);

  // A new pixel ratio invalidates the caches.
  paintToImage(owner, {100, 50}, {.pixelRatio = 2});
  EXPECT_EQ(left->debugPaintCount(), 2);
}

// Paints a flat colour and counts how often it is asked to. The count lives with the caller
// because paint is const and the tests swap painters, so one total runs across several of them.
// The counter and the source are plain pointers and must outlive the painter.
class CountingPainter : public Painter {
 public:
  CountingPainter(int* paints, Color c, const Listenable* source = nullptr) : paints_(paints), color_(c), source_(source) {}
  void paint(cairo_t* cr, Size s) const override {
    ++*paints_;
    cairo_set_source_rgba(cr, color_.r, color_.g, color_.b, color_.a);
    cairo_rectangle(cr, 0, 0, s.width, s.height);
    cairo_fill(cr);
  }
  bool shouldRepaint(const Painter& old) const override {
    // The cast holds only if old is a CountingPainter or derives from it, so the caller has to
    // compare kinds before asking. Only the colour counts as a change, not the source.
    return static_cast<const CountingPainter&>(old).color_ != color_;
  }
  const Listenable* repaint() const override { return source_; }

 private:
  int* paints_;
  Color color_;
  const Listenable* source_;
};

TEST(CustomPaint, RepaintsOnChangedFieldsOrItsSourceOnly) {
  int paints = 0;
  // Declared before the owner and the box, so they are destroyed after them and outlive whatever
  // listens to them.
  ChangeNotifier phaseA, phaseB;
  PipelineOwner owner;
  auto box = makeNode<RenderCustomPaint>(std::make_shared<CountingPainter>(&paints, kBlack, &phaseA), Size{10, 10});
  // With its own boundary the box is painted again only once it has been marked dirty, so paints
  // shows exactly which steps did that.
  box->setRepaintBoundary(true);
  auto root = makeNode<RenderAlign>();
  root->appendChild(box);
  owner.setRoot(root);
  owner.flushLayout({20, 20});
  paintToImage(owner, {20, 20});
  // The later counts build on this one, so the test stops here if it is wrong.
  ASSERT_EQ(paints, 1);

  // Same fields, another source: no repaint until the new source notifies.
  box->setPainter(std::make_shared<CountingPainter>(&paints, kBlack, &phaseB));
  paintToImage(owner, {20, 20});
  EXPECT_EQ(paints, 1);
  // Swapping the painter must also move the subscription. The old source may notify without
  // effect, and it has no listeners left.
  phaseA.notify_listeners();
  paintToImage(owner, {20, 20});
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(phaseA.has_listeners());
  phaseB.notify_listeners();
  paintToImage(owner, {20, 20});
  EXPECT_EQ(paints, 2);

  // This time the colour differs, so shouldRepaint returns true and the swap alone causes a paint.
  box->setPainter(std::make_shared<CountingPainter>(&paints, kWhite, &phaseB));
  paintToImage(owner, {20, 20});
  EXPECT_EQ(paints, 3);
}

// Another painter kind with the same colour field.
class OtherPainter : public CountingPainter {
 public:
  using CountingPainter::CountingPainter;
};

TEST(CustomPaint, AnotherKindOrNoPainterAlwaysRepaints) {
  int paints = 0;
  ChangeNotifier phaseA;
  MergedListenable both = merge({&phaseA});
  PipelineOwner owner;
  // The box starts without a painter, so the first pass leaves the count at 0 and the first step
  // starts from none.
  auto box = makeNode<RenderCustomPaint>(nullptr, Size{10, 10});
  box->setRepaintBoundary(true);
  auto root = makeNode<RenderAlign>();
  root->appendChild(box);
  owner.setRoot(root);
  owner.flushLayout({20, 20});
  paintToImage(owner, {20, 20});
  // The paintsAfter value is a running total, not the paints of one step. Going from 1 to 2 at the
  // other kind shows that the box compares kinds itself, since the inherited shouldRepaint sees
  // equal colours and would say no.
  struct Step {
    std::shared_ptr<const Painter> painter;
    int paintsAfter;
  };
  auto same = std::make_shared<CountingPainter>(&paints, kBlack);
  const Step steps[] = {
      {same, 1},                                                      // none before: repaints
      {same, 1},                                                      // the very same painter
      {std::make_shared<CountingPainter>(&paints, kBlack), 1},        // equal fields
      {std::make_shared<OtherPainter>(&paints, kBlack), 2},           // another kind
      {std::make_shared<OtherPainter>(&paints, kBlack, &both), 2},    // a merged source only
      {nullptr, 2},                                                   // nothing to paint
      {std::make_shared<CountingPainter>(&paints, kBlack), 3},        // none before
  };
  int i = 0;
  for (const auto& step : steps) {
    box->setPainter(step.painter);
    paintToImage(owner, {20, 20});
    // The index starts at 0, so a message naming step 3 means the fourth entry, the one with
    // another kind.
    EXPECT_EQ(paints, step.paintsAfter) << "step " << i++;
  }
  // The merged source of step 5 was let go with its painter's box.
  EXPECT_FALSE(phaseA.has_listeners());
}

TEST(CustomPaint, ComparisonHelpers) {
  // The tolerance lies between the two cases: a difference of 0.004 still counts as close, while
  // 0.006 does not.
  EXPECT_TRUE(listsClose({1.0, 2.0}, {1.004, 1.996}));
  EXPECT_FALSE(listsClose({1.0, 2.0}, {1.006, 2.0}));
  // Lists of different length are never close, even where the shared items agree.
  EXPECT_FALSE(listsClose({1.0}, {1.0, 1.0}));
  // NaN equals nothing, itself included, so both helpers report a difference.
  EXPECT_FALSE(listsClose({std::nan("")}, {std::nan("")}));
  EXPECT_FALSE(sameNumber(std::nan(""), std::nan("")));
  EXPECT_TRUE(sameNumber(0.5, 0.5));
}

TEST(Text, EllipsisWithMaxLinesAndMeasuring) {
  const TextStyle style{.family = "DejaVu Sans", .size = 14};
  TextLayout twoLines({{"one two three four five six seven eight nine ten eleven twelve"}}, style,
                      ParagraphOptions{.maxLines = 2});
  twoLines.layout(120);
  EXPECT_EQ(twoLines.lineCount(), 2);
  EXPECT_TRUE(twoLines.isEllipsized());
  EXPECT_LE(twoLines.size().width, 120);

  const double plain = measureTextWidth("1234", style);
  TextStyle spaced = style;
  // Four characters have three gaps, so a spacing of 2 adds 6 and not 8. The tolerance of about
  // one pixel leaves room for rounded text widths.
  spaced.letterSpacing = 2;
  // Pango spaces between letters, not after the last one.
  EXPECT_NEAR(measureTextWidth("1234", spaced), plain + 3 * 2, 1.01);
  EXPECT_GT(measureTextWidth("1234", style.withWeight(700)), plain);
  EXPECT_GT(measureTextWidth("Привет", style), 0);
}

// A paragraph let go of is kept shaped for the next one with the same text,
// style and options, which measures and draws as one shaped anew, at the
// width it had or another; a different style is not given it.
TEST(Text, AParagraphLetGoIsTakenByTheNextOfTheSameTextAndDrawsTheSame) {
  const TextStyle style{.family = "DejaVu Sans", .size = 14};
  const ParagraphOptions wrap{.maxLines = 2};
  const std::vector<TextSpan> words{{"one two three four five six seven eight nine ten eleven"}};
  auto pixels = [](const TextLayout& l) {
    // A new image surface starts fully transparent, so equal drawing gives equal bytes. The bytes
    // are copied into a vector because the surface is gone once the lambda returns.
    CairoSurface img(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 60));
    CairoContext cr(cairo_create(img.get()));
    l.paint(cr.get(), {2, 2});
    cairo_surface_flush(img.get());
    const unsigned char* d = cairo_image_surface_get_data(img.get());
    return std::vector<unsigned char>(d, d + cairo_image_surface_get_stride(img.get()) * 60);
  };
  struct Case {
    double before, after;
  };
  // The cases cover the same width again, a wider one, and no limit at all. In the last two, line
  // breaks and ellipsis kept from the first layout would be wrong and must be worked out anew.
  for (const Case c : {Case{120, 120}, Case{120, 300}, Case{300, kInfinity}}) {
    SCOPED_TRACE(c.after);
    // Also drops what the previous round's layouts left behind when they were destroyed, so the
    // sizes below are exact.
    clearShapedTextCache();
    {
      // The shaped text enters the cache when this layout is destroyed at the end of the block,
      // not when it is laid out.
      TextLayout gone(words, style, wrap);
      gone.layout(c.before);
    }
    EXPECT_EQ(shapedTextCacheSize(), 1u);
    TextLayout bold(words, style.withWeight(700), wrap);
    EXPECT_EQ(shapedTextCacheSize(), 1u);  // not for another style
    // Taking an entry removes it, so the size falls from 1 to 0 and two live layouts never share
    // one shaped paragraph.
    TextLayout again(words, style, wrap);
    EXPECT_EQ(shapedTextCacheSize(), 0u);
    EXPECT_EQ(again.size().width, 0);  // unmeasured until laid out
    // The cache is empty by now, so this one has to be shaped from scratch and serves as the
    // reference for the reused one.
    TextLayout fresh(words, style, wrap);
    again.layout(c.after);
    fresh.layout(c.after);
    EXPECT_EQ(again.size().width, fresh.size().width);
    EXPECT_EQ(again.size().height, fresh.size().height);
    EXPECT_EQ(again.lineCount(), fresh.lineCount());
    EXPECT_EQ(again.isEllipsized(), fresh.isEllipsized());
    EXPECT_EQ(pixels(again), pixels(fresh));
  }
  // The last round's layouts have just gone into the cache, so it is emptied for the tests that
  // follow.
  clearShapedTextCache();
}

TEST(Text, FirstGraphemeKeepsClusters) {
  // The literal is split because a hex escape takes in every hex digit after it, and the c of
  // clair would be read as part of it.
  EXPECT_EQ(firstGrapheme("e\xCC\x81" "clair"), "e\xCC\x81");       // e + combining acute
  EXPECT_EQ(firstGrapheme("\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0"), "\xD0\x90");  // Анна
  EXPECT_EQ(firstGrapheme("\xF0\x9F\x87\xB7\xF0\x9F\x87\xBA!"), "\xF0\x9F\x87\xB7\xF0\x9F\x87\xBA");  // flag
  EXPECT_EQ(firstGrapheme(""), "");
  // Neither byte can occur in UTF-8, so there is no first character and the result is empty, as
  // for empty input.
  EXPECT_EQ(firstGrapheme("\xFF\xFE"), "");
}

TEST(Text, InvalidUtf8IsRepairedNotRejected) {
  TextLayout l({{"ok \xFF end"}}, TextStyle{.family = "DejaVu Sans"}, {});
  // An unlimited width keeps wrapping out of the picture; the test only asks that the text is
  // still measured.
  l.layout(kInfinity);
  EXPECT_GT(l.size().width, 0);
  EXPECT_TRUE(g_utf8_validate(l.text().data(), gssize(l.text().size()), nullptr));
}

// A 4×4 image: left half red, right half blue; bottom-right quadrant green.
ImageRef quadrants() {
  CairoSurface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4));
  CairoContext cr(cairo_create(s.get()));
  // The rectangles end on whole pixels, so no edge is blended and the image tests can expect a
  // channel of exactly 255.
  cairo_set_source_rgb(cr.get(), 1, 0, 0);
  cairo_rectangle(cr.get(), 0, 0, 2, 4);
  cairo_fill(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 0, 1);
  cairo_rectangle(cr.get(), 2, 0, 2, 2);
  cairo_fill(cr.get());
  cairo_set_source_rgb(cr.get(), 0, 1, 0);
  cairo_rectangle(cr.get(), 2, 2, 2, 2);
  cairo_fill(cr.get());
  // The callers use the returned image after the local surface and context handles have been
  // released.
  return shareImage(s.get());
}

TEST(Image, SourceRectFitsTheBoxWithNearestSampling) {
  auto node = makeNode<RenderImage>(quadrants(), ImageOptions{.width = 40, .height = 20,
                                                              .source = Rect::fromLTWH(2, 0, 2, 4),
                                                              .fit = BoxFit::contain,
                                                              .filter = FilterQuality::nearest});
  // The align node lets the image keep its own size in the corner instead of being stretched to
  // the whole canvas.
  auto root = makeNode<RenderAlign>(Alignment::topLeft());
  root->appendChild(node);
  CairoSurface img = renderToImage(root, {40, 20});
  // A 2×4 source in a 40×20 box: scaled ×5 to 10×20, centred at x 15..25.
  EXPECT_EQ(pixelAt(img.get(), 10, 5).a, 0);
  // At five pixels to one, y 5 falls in source row 1, which is blue, and y 15 in row 3, which is
  // green. Red would mean that the source offset was ignored.
  EXPECT_EQ(pixelAt(img.get(), 20, 5).b, 255);
  EXPECT_EQ(pixelAt(img.get(), 20, 15).g, 255);
  EXPECT_EQ(pixelAt(img.get(), 30, 10).a, 0);
}

TEST(Image, SourceBeyondTheImageIsCutToIt) {
  auto node = makeNode<RenderImage>(quadrants(), ImageOptions{.source = Rect::fromLTWH(2, 2, 50, 50),
                                                              .filter = FilterQuality::nearest});
  auto root = makeNode<RenderAlign>(Alignment::topLeft());
  root->appendChild(node);
  renderToImage(root, {40, 40});
  // The source starts at (2, 2) in a 4 by 4 image, so only 2 by 2 of the requested 50 by 50
  // exists, and with no width or height given that becomes the node's size.
  EXPECT_EQ(node->size(), (Size{2, 2}));
}

// Every primitive built so far on one 200×120 image.
RenderNodePtr goldenScene() {
  auto stack = makeNode<RenderStack>();
  auto place = [&](RenderNodePtr n, double l, double t) {
    stack->appendChild(n);
    n->parentData().left = l;
    n->parentData().top = t;
  };
  auto sized = [](double w, double h) { return makeNode<RenderConstrained>(BoxConstraints::tightFor(w, h)); };
  // A decoration takes its size from its child, so each one wraps an empty box of fixed size.
  auto deco = [&](BoxDecoration d, double w, double h) {
    auto n = makeNode<RenderDecorated>(std::move(d));
    n->appendChild(sized(w, h));
    return n;
  };
  // The opaque background covers the whole scene and has to be placed first, or it would hide the
  // rest.
  place(deco({.color = Color::fromARGB(0xFF1E1E2E)}, 200, 120), 0, 0);
  // Card with shadow and a per-corner radius.
  place(deco({.color = Color::fromARGB(0xFFF5F5F5), .borderRadius = BorderRadius::only(16, 4, 16, 4),
              .boxShadow = {BoxShadow{.color = Color::fromARGB(0xC0000000), .offset = {0, 3}, .blurRadius = 10}}},
             70, 40),
        10, 10);
  // Pill with linear gradient and a dashed border.
  place(deco({.gradient = LinearGradient{.colors = {Color::fromARGB(0xFFFF5A5F), Color::fromARGB(0xFF7B61FF)}},
              .borderRadius = BorderRadius::circular(999),
              .border = BorderSide{.color = kWhite, .width = 1.5, .dashes = {5, 4}}},
             90, 24),
        100, 12);
  // Radial and sweep gradients in circles.
  place(deco({.gradient = RadialGradient{.colors = {kWhite, Color::fromARGB(0xFF0077FF)}}, .shape = BoxShape::circle},
             32, 32),
        12, 70);
  // Seven evenly spread colours lie 60 degrees apart. The first and last are the same red, so no
  // seam shows where the sweep closes.
  place(deco({.gradient = SweepGradient{.colors = {Color{1, 0, 0, 1}, Color{1, 1, 0, 1}, Color{0, 1, 0, 1},
                                                   Color{0, 1, 1, 1}, Color{0, 0, 1, 1}, Color{1, 0, 1, 1},
                                                   Color{1, 0, 0, 1}}},
              .shape = BoxShape::circle},
             32, 32),
        52, 70);
  // Opacity and a rotation.
  auto op = makeNode<RenderOpacity>(0.5);
  op->appendChild(deco({.color = Color{0, 1, 0.5, 1}}, 24, 24));
  auto rot = makeNode<RenderTransform>(Transform2D::rotation(std::numbers::pi / 8));
  // The rotation of 22.5 degrees wraps the opacity layer, so the scene also covers a
  // half-transparent layer drawn under a transform.
  rot->appendChild(op);
  place(rot, 96, 74);
  // Text: weight, tabular figures, ellipsis in a fixed width.
  auto column = makeNode<RenderFlex>(FlexOptions{.direction = Axis::vertical,
                                                  .crossAxisAlignment = CrossAxisAlignment::start,
                                                  .mainAxisSize = MainAxisSize::min});
  const TextStyle base{.family = "DejaVu Sans", .size = 11, .color = kWhite};
  column->appendChild(makeNode<RenderParagraph>(std::vector<TextSpan>{{"Zevo "}, {"Music", Color{1, 0.8, 0.2, 1}, 700}},
                                                base, ParagraphOptions{}));
  column->appendChild(makeNode<RenderParagraph>(std::vector<TextSpan>{{"03:07 / 12:45"}},
                                                TextStyle{.family = "DejaVu Sans", .size = 10,
                                                          .color = Color{1, 1, 1, 0.7}, .tabularFigures = true},
                                                ParagraphOptions{}));
  column->appendChild(makeNode<RenderParagraph>(
      std::vector<TextSpan>{{"A very long track title that does not fit"}}, base.withSize(10),
      ParagraphOptions{.maxLines = 1}));
  // The limit of 66 keeps the column between x 130 and 196, inside the 200 wide scene, and leaves
  // the long title too little room, which brings out its ellipsis.
  auto limit = makeNode<RenderLimited>(66, kInfinity);
  limit->appendChild(column);
  place(limit, 130, 60);
  return stack;
}

// Both golden tests draw the same scene, so a change to goldenScene means renewing both stored
// images.
TEST(Golden, SceneOfPrimitives) {
  CairoSurface img = renderToImage(goldenScene(), {200, 120});
  EXPECT_TRUE(matchesGolden(img.get(), "primitives"));
}

TEST(Golden, SceneAtPixelRatioTwo) {
  // The logical size stays 200 by 120 and only the pixels double, giving a width of 400. Shapes
  // and text are drawn at the finer scale, so this needs a golden image of its own.
  CairoSurface img = renderToImage(goldenScene(), {200, 120}, {.pixelRatio = 2});
  EXPECT_EQ(cairo_image_surface_get_width(img.get()), 400);
  EXPECT_TRUE(matchesGolden(img.get(), "primitives_2x"));
}

}  // namespace
}  // namespace zevo::kit
