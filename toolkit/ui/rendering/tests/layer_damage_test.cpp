// A layer whose only change is in a repaint boundary below it repaints just
// the device pixels where that boundary shows, and its picture stays the
// one a full repaint gives, byte for byte; a change of its own content, or
// below a node that draws its child elsewhere first (a blur), repaints it
// whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "toolkit/ui/rendering/headless.h"
#include "toolkit/ui/rendering/render_box.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_paragraph.h"
#include "toolkit/ui/rendering/render_stack.h"
#include "toolkit/ui/rendering/tests/test_nodes.h"

namespace zevo::kit {
namespace {

using testing::at;
using testing::box;
using testing::sized;
RenderNodePtr wrapped(RenderNodePtr wrapper, RenderNodePtr child) {
  wrapper->appendChild(std::move(child));
  return wrapper;
}

struct Colours {
  Color own{0.9, 0.9, 0.2, 0.5};
  Color plain{0.2, 0.6, 1, 0.6};
  Color deep{1, 0.3, 0.3, 0.7};
  Color faded{0.3, 1, 0.4, 0.8};
  Color turned{1, 1, 1, 0.5};
  Color blurred{0.6, 0.2, 0.9, 1};
};

// A translucent rounded panel (the layer) with text and overlapping
// translucent boxes of its own, holding boundaries: one plain, one nested
// in another, one under a fade, one turned, one under a blur.
struct Scene {
  RenderNodePtr root, layer, inner;
  std::shared_ptr<RenderDecorated> own, plain, deep, faded, turned, blurred;
};

Scene scene(const Colours& k, double left) {
  Scene s;
  s.own = box(k.own, 70, 24, 6);
  s.plain = box(k.plain, 30, 14, 4);
  s.deep = box(k.deep, 16, 10, 3);
  s.faded = box(k.faded, 20, 12);
  s.turned = box(k.turned, 18, 18, 2);
  s.blurred = box(k.blurred, 14, 14);
  for (RenderNode* b :
       {s.plain.get(), s.deep.get(), s.faded.get(), s.turned.get(), s.blurred.get()})
    b->setRepaintBoundary(true);
  auto content = makeNode<RenderStack>();
  content->appendChild(sized(150, 90));
  content->appendChild(at(s.own, 6, 4));
  content->appendChild(at(
      makeNode<RenderParagraph>(std::vector<TextSpan>{{"Плейлист дня"}},
                                TextStyle{.family = "DejaVu Sans", .size = 12}, ParagraphOptions{}),
      10, 8));
  content->appendChild(at(s.plain, 12.5, 30.25));
  auto inner = makeNode<RenderStack>();
  inner->appendChild(box(Color{1, 1, 1, 0.3}, 40, 24, 5));
  inner->appendChild(at(s.deep, 6, 7));
  s.inner = wrapped(makeNode<RenderProxy>(), inner);
  s.inner->setRepaintBoundary(true);
  content->appendChild(at(s.inner, 50, 28));
  content->appendChild(at(wrapped(makeNode<RenderOpacity>(0.6), s.faded), 100, 30));
  content->appendChild(
      at(wrapped(makeNode<RenderTransform>(Transform2D::rotation(0.4)), s.turned), 20, 60));
  content->appendChild(
      at(wrapped(makeNode<RenderBlur>(1.5, BlurEdge::transparent), s.blurred), 110, 62));
  // The panel's own translucent box overlaps the plain boundary.
  content->appendChild(at(box(Color{0, 0, 0, 0.25}, 20, 30), 36, 26));
  s.layer =
      wrapped(makeNode<RenderDecorated>(BoxDecoration{.color = Color{0.1, 0.2, 0.3, 0.7},
                                                      .borderRadius = BorderRadius::circular(10)}),
              content);
  s.layer->setRepaintBoundary(true);
  s.root = makeNode<RenderStack>();
  s.root->appendChild(box(Color{0.95, 0.9, 0.85, 1}, 170, 100));
  s.root->appendChild(at(s.layer, left, 5));
  return s;
}

bool sameBytes(cairo_surface_t* a, cairo_surface_t* b) {
  const int h = cairo_image_surface_get_height(a), stride = cairo_image_surface_get_stride(a);
  if (h != cairo_image_surface_get_height(b) || stride != cairo_image_surface_get_stride(b))
    return false;
  return std::memcmp(cairo_image_surface_get_data(a), cairo_image_surface_get_data(b),
                     std::size_t(h * stride)) == 0;
}

TEST(LayerDamage, ABoundaryBelowRepaintsOnlyItsPixelsAndTheLayerStaysAsAFullRepaintDrawsIt) {
  struct Case {
    const char* change;
    std::shared_ptr<RenderDecorated> Scene::*node;
    Color Colours::*colour;
    bool partial;  // the layer repaints only the boundary's pixels
  };
  const Case cases[] = {
      {"plain boundary", &Scene::plain, &Colours::plain, true},
      {"boundary in a boundary", &Scene::deep, &Colours::deep, true},
      {"boundary under a fade", &Scene::faded, &Colours::faded, true},
      {"turned boundary", &Scene::turned, &Colours::turned, true},
      {"boundary under a blur", &Scene::blurred, &Colours::blurred, false},
      {"the layer's own box", &Scene::own, &Colours::own, false},
  };
  for (double ratio : {1.0, 2.0}) {
    for (double left : {10.0, 10.5}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.change << " at ×" << ratio << ", left " << left);
        const HeadlessOptions options{.pixelRatio = ratio};
        Colours before, after;
        after.*c.colour = Color{0.1, 0.9, 0.8, 0.55};
        Scene s = scene(before, left);
        PipelineOwner owner;
        owner.setRoot(s.root);
        owner.flushLayout({170, 100});
        paintToImage(owner, {170, 100}, options);
        const int partials = s.layer->debugPartialPaintCount();

        (s.*c.node)->setDecoration(BoxDecoration{
            .color = after.*c.colour, .borderRadius = (s.*c.node)->decoration().borderRadius});
        CairoSurface shown = paintToImage(owner, {170, 100}, options);
        EXPECT_EQ(s.layer->debugPartialPaintCount() - partials, c.partial ? 1 : 0);
        const RenderNode& changed = *(s.*c.node);
        const long whole = long(std::ceil(150 * ratio)) * long(std::ceil(90 * ratio));
        if (c.partial) {
          EXPECT_LT(s.layer->debugLastPaintArea(), whole / 8);
          EXPECT_GE(s.layer->debugLastPaintArea(),
                    long(changed.size().width * ratio) * long(changed.size().height * ratio));
        } else {
          EXPECT_EQ(s.layer->debugLastPaintArea(), whole);
        }

        CairoSurface fresh = renderToImage(scene(after, left).root, {170, 100}, options);
        EXPECT_TRUE(sameBytes(shown.get(), fresh.get()));
      }
    }
  }
}

// Lays its child out loosely without using its size, so the child is laid
// out again on its own when it changes.
class SizeBlindParent : public RenderNode {
 protected:
  void performLayout() override {
    for (auto& c : children()) c->layout(BoxConstraints::loose({100, 100}), ParentUsesSize::no);
    setSize({100, 100});
  }
};

// Whatever changes the layer's own picture, or where a boundary shows in
// it, repaints the layer whole; so does a boundary that takes a new size.
TEST(LayerDamage, MovesResizesAndOwnChangesRepaintTheWholeLayer) {
  struct Case {
    const char* change;
    void (*apply)(Scene&);
  };
  const Case cases[] = {
      {"a boundary moves",
       [](Scene& s) {
         s.plain->parentData().left = 14.0;
         s.plain->parent()->markNeedsLayout();
       }},
      {"a boundary grows", [](Scene& s) { s.plain->setChild(sized(40, 14)); }},
      {"a boundary goes", [](Scene& s) { s.plain->parent()->removeChild(s.plain.get()); }},
      {"a boundary stops being one", [](Scene& s) { s.plain->setRepaintBoundary(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    Scene s = scene({}, 10);
    PipelineOwner owner;
    owner.setRoot(s.root);
    owner.flushLayout({170, 100});
    paintToImage(owner, {170, 100});
    const int partials = s.layer->debugPartialPaintCount();
    c.apply(s);
    owner.flushLayout({170, 100});
    CairoSurface shown = paintToImage(owner, {170, 100});
    EXPECT_EQ(s.layer->debugPartialPaintCount(), partials);
    EXPECT_EQ(s.layer->debugLastPaintArea(), 150L * 90L);

    // Painted again from nothing, the tree shows the same.
    Scene again = scene({}, 10);
    c.apply(again);
    EXPECT_TRUE(sameBytes(shown.get(), renderToImage(again.root, {170, 100}).get()));
  }

  // A boundary that grows while its parent keeps its layout.
  auto make = [](double w) {
    auto layer = makeNode<RenderProxy>();
    auto parent = makeNode<SizeBlindParent>();
    auto grows = box(Color{0.2, 0.4, 0.9, 0.8}, 20, 10);
    grows->setRepaintBoundary(true);
    parent->appendChild(grows);
    layer->appendChild(parent);
    layer->setRepaintBoundary(true);
    if (w != 20) grows->setChild(sized(w, 10));
    return std::pair{layer, grows};
  };
  auto [layer, grows] = make(20);
  PipelineOwner owner;
  owner.setRoot(layer);
  owner.flushLayout({100, 100});
  paintToImage(owner, {100, 100});
  grows->setChild(sized(60, 10));
  owner.flushLayout({100, 100});
  EXPECT_EQ(grows->size().width, 60);
  CairoSurface shown = paintToImage(owner, {100, 100});
  EXPECT_EQ(layer->debugPartialPaintCount(), 0);
  EXPECT_TRUE(sameBytes(shown.get(), renderToImage(make(60).first, {100, 100}).get()));
}

// The largest difference of one channel between two images of one size,
// outside the device pixels of `skip`.
int largestDifference(cairo_surface_t* a, cairo_surface_t* b, Rect skip) {
  const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a),
            stride = cairo_image_surface_get_stride(a);
  const unsigned char* pa = cairo_image_surface_get_data(a);
  const unsigned char* pb = cairo_image_surface_get_data(b);
  int most = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (skip.contains({x + 0.5, y + 0.5})) continue;
      for (int k = 0; k < 4; ++k) {
        const int i = y * stride + x * 4 + k;
        most = std::max(most, std::abs(int(pa[i]) - int(pb[i])));
      }
    }
  }
  return most;
}

// A frame painted without new layers (a window's first) shows the picture
// the layers give, to the rounding of compositing once instead of twice
// (the turned boundary is drawn turned instead of resampled, so its edges
// are left out); only a boundary drawn with an alpha makes its layer then,
// and the next frame makes the others and shows the layered picture exactly.
TEST(LayerDamage, AFrameWithoutNewLayersShowsTheLayeredPictureAndTheNextOneMakesThem) {
  for (double ratio : {1.0, 2.0}) {
    for (double left : {10.0, 10.5}) {
      SCOPED_TRACE(::testing::Message() << "×" << ratio << ", left " << left);
      const HeadlessOptions options{.pixelRatio = ratio};
      CairoSurface layered = renderToImage(scene({}, left).root, {170, 100}, options);
      Scene s = scene({}, left);
      PipelineOwner owner;
      owner.setRoot(s.root);
      owner.flushLayout({170, 100});
      const std::size_t before = layerCacheBytes();
      CairoSurface first = [&] {
        PaintWithoutNewLayers direct;
        return paintToImage(owner, {170, 100}, options);
      }();
      const auto layerBytes = [&](const RenderNode& n) {
        return std::size_t(std::ceil(n.size().width * ratio)) *
               std::size_t(std::ceil(n.size().height * ratio)) * 4;
      };
      EXPECT_EQ(layerCacheBytes() - before, layerBytes(*s.faded));
      const Rect turned = s.turned->rectIn(nullptr);
      const Rect skip{(turned.left - 2) * ratio, (turned.top - 2) * ratio,
                      (turned.right + 2) * ratio, (turned.bottom + 2) * ratio};
      EXPECT_LE(largestDifference(first.get(), layered.get(), skip), 2);
      EXPECT_EQ(s.plain->debugPaintCount(), 1);

      s.root->markNeedsPaint();
      CairoSurface second = paintToImage(owner, {170, 100}, options);
      EXPECT_TRUE(sameBytes(second.get(), layered.get()));
      EXPECT_EQ(s.plain->debugPaintCount(), 2);
      EXPECT_GT(layerCacheBytes() - before, layerBytes(*s.layer));

      s.root->markNeedsPaint();
      paintToImage(owner, {170, 100}, options);
      EXPECT_EQ(s.plain->debugPaintCount(), 2);  // shown from its layer
    }
  }
}

// A boundary painted ahead (its layer redrawn without being shown) counts
// as changed wherever it showed when its layer next reaches the screen.
TEST(LayerDamage, ALayerPaintedAheadIsShownWhereItWasDrawnBefore) {
  Scene s = scene({}, 10);
  PipelineOwner owner;
  owner.setRoot(s.root);
  owner.flushLayout({170, 100});
  paintToImage(owner, {170, 100});
  Colours after;
  after.plain = Color{0, 0, 0, 1};
  s.plain->setDecoration(
      BoxDecoration{.color = after.plain, .borderRadius = BorderRadius::circular(4)});
  CairoSurface probe(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 170, 100));
  CairoContext cr(cairo_create(probe.get()));
  PaintContext ctx(cr.get());
  s.plain->paintLayer(ctx);
  EXPECT_FALSE(s.plain->needsPaint());
  s.deep->markNeedsPaint();  // something else brings the layer up to date
  CairoSurface shown = paintToImage(owner, {170, 100});
  Colours both = after;
  EXPECT_TRUE(sameBytes(shown.get(), renderToImage(scene(both, 10).root, {170, 100}).get()));
}

}  // namespace
}  // namespace zevo::kit
