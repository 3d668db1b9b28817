#pragma once
// Paint-only wrappers: decoration, opacity, transform, clips, blur and custom
// painters. None of them changes the child's layout.

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/cairo_handles.h"
#include "toolkit/ui/painting/decoration.h"
#include "toolkit/ui/rendering/render_node.h"

namespace zevo::kit {

enum class DecorationPosition { background, foreground };

class RenderDecorated : public RenderNode {
 public:
  explicit RenderDecorated(BoxDecoration d = {}, DecorationPosition p = DecorationPosition::background)
      : decoration_(std::move(d)), position_(p) {}
  void setDecoration(const BoxDecoration& d);
  const BoxDecoration& decoration() const { return decoration_; }

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTestSelf(Offset p) override;
  void performLayout() override;

 private:
  BoxDecoration decoration_;
  DecorationPosition position_;
};

// Paints the child through an alpha layer; 0 skips painting (hit tests still
// reach the child, as with a transparent but present control).
class RenderOpacity : public RenderNode {
 public:
  explicit RenderOpacity(double opacity = 1) : opacity_(opacity) {}
  void setOpacity(double o);
  double opacity() const { return opacity_; }

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  double opacity_;
};

// How content about to appear is held back, so its costs fall on frames
// of their own before it shows: the first lays it out, the next paints the
// first repaint boundary down its single-child line into its layer, and its
// first visible frame only composites that layer. Held back, it neither
// draws nor hit-tests.
enum class Ahead {
  no,      // shown as usual
  layOut,  // laid out only
  paint,   // laid out and its layer painted
};

class RenderPaintAhead : public RenderNode {
 public:
  explicit RenderPaintAhead(Ahead ahead = Ahead::no) : ahead_(ahead) {}
  void setAhead(Ahead ahead);
  Ahead ahead() const { return ahead_; }
  bool hitTest(HitTestResult& r, Offset p) override {
    return ahead_ == Ahead::no && RenderNode::hitTest(r, p);
  }
  bool paintsWithAlpha() const override {
    return ahead_ == Ahead::no && children().size() == 1 && children().front()->paintsWithAlpha();
  }

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  Ahead ahead_;
};

// Applies `transform` around `origin` (an alignment inside the box) to the
// child's paint and hit tests.
class RenderTransform : public RenderNode {
 public:
  explicit RenderTransform(Transform2D t = {}, Alignment origin = Alignment::center())
      : transform_(t), origin_(origin) {}
  void setTransform(const Transform2D& t, Alignment origin);
  Transform2D childTransform(const RenderNode& child) const override;
  // Hits follow the transformed child, not this node's untransformed box.
  bool hitTest(HitTestResult& result, Offset position) override;
  // A single child that honours the paint alpha gets it passed through (a
  // fading, sliding page blits its cached layer once, without a group).
  bool paintsWithAlpha() const override;

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  Transform2D effective() const;
  Transform2D transform_;
  Alignment origin_;
};

// Moves the child by a fraction of its own size (paint and hit tests).
class RenderFractionalTranslation : public RenderNode {
 public:
  explicit RenderFractionalTranslation(Offset f = {}) : fraction_(f) {}
  void setFraction(Offset f);
  Transform2D childTransform(const RenderNode& child) const override;
  bool hitTest(HitTestResult& result, Offset position) override;

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  Offset fraction_;
};

enum class ClipShape { rect, rrect, path };

class RenderClip : public RenderNode {
 public:
  // Adds the clip outline for a box of `size` to `cr` at the origin.
  using PathFn = std::function<void(cairo_t* cr, Size size)>;
  explicit RenderClip(ClipShape shape = ClipShape::rect) : shape_(shape) {}
  void setRadius(const BorderRadius& r);
  void setPath(PathFn fn);
  void setAntialias(bool on);

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTest(HitTestResult& result, Offset position) override;

 private:
  void addClip(cairo_t* cr, Offset offset) const;
  ClipShape shape_;
  BorderRadius radius_;
  PathFn path_;
  bool antialias_ = true;
};

// How a blur treats what lies outside its box: `clamp` repeats the edge
// pixels (a full-window backdrop keeps its edges), `transparent` fades out
// past the box (a glow around a shape).
enum class BlurEdge { clamp, transparent };

// Blurs what its child paints (sigma in logical pixels). Wide blurs run on a
// reduced copy; the result is kept at device resolution and reused while
// nothing below changed (or the child paints the same pixels again), so a
// blurred backdrop costs one copy per repaint. One such picture per node.
class RenderBlur : public RenderNode {
 public:
  explicit RenderBlur(double sigma, BlurEdge edge = BlurEdge::clamp) : sigma_(sigma), edge_(edge) {}
  void setSigma(double s);
  void setEdge(BlurEdge e);
  bool paintsWithAlpha() const override { return true; }
  // Blurs computed so far (a repaint of unchanged content reuses the last).
  int debugBlurCount() const { return blurs_; }

 protected:
  void performPaint(PaintContext& ctx, Offset offset) override;

 private:
  struct BlurKey {
    std::uint64_t digest = 0;
    int width = 0, height = 0;
    double sigma = 0, device = 0;
    BlurEdge edge = BlurEdge::clamp;
    Size size;
    bool operator==(const BlurKey&) const = default;
  };
  double sigma_;
  BlurEdge edge_;
  CairoSurface cached_;
  BlurKey cachedKey_;
  int blurs_ = 0;
};

// An immutable drawing. The box repaints on a rebuild when shouldRepaint
// (against the painter it replaces) says so, and whenever `repaint` notifies.
class Painter {
 public:
  virtual ~Painter() = default;
  virtual void paint(cairo_t* cr, Size size) const = 0;
  // Only asked when `old` has the same dynamic type.
  virtual bool shouldRepaint(const Painter& old) const = 0;
  virtual const Listenable* repaint() const { return nullptr; }
  virtual bool hitTest(Offset) const { return false; }
};

// Comparisons painters use in shouldRepaint.
// Reals by plain equality: a value that is not a number never equals
// anything, so it always repaints.
inline bool sameNumber(double a, double b) { return a == b; }
// Lists of reals: same length and every pair within `tolerance`.
inline bool listsClose(const std::vector<double>& a, const std::vector<double>& b, double tolerance = 0.005) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!(std::abs(a[i] - b[i]) <= tolerance)) return false;
  return true;
}

class RenderCustomPaint : public RenderNode {
 public:
  explicit RenderCustomPaint(std::shared_ptr<const Painter> p = nullptr, Size preferred = {});
  ~RenderCustomPaint() override;
  void setPainter(std::shared_ptr<const Painter> p);
  void setPreferredSize(Size s);
  const Painter* painter() const { return painter_.get(); }

 protected:
  void performLayout() override;
  void performPaint(PaintContext& ctx, Offset offset) override;
  bool hitTestSelf(Offset p) override;

 private:
  void listen(const Listenable* source);
  std::shared_ptr<const Painter> painter_;
  Size preferred_;
  const Listenable* source_ = nullptr;
  Subscription subscription_;
};

}  // namespace zevo::kit
