#pragma once
// Vector paths for painters: lines, quadratic curves (drawn as cubics),
// cubic curves, SVG-style elliptical arcs, rounded rects and ovals, with a
// fill rule; and the paint a path is filled or stroked with.

#include <optional>
#include <variant>
#include <vector>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/rrect.h"
#include "toolkit/ui/painting/gradient.h"

typedef struct _cairo cairo_t;

namespace zevo::kit {

enum class FillRule { nonZero, evenOdd };

class Path {
 public:
  Path& moveTo(Offset p);
  Path& lineTo(Offset p);
  Path& quadTo(Offset control, Offset end);
  Path& cubicTo(Offset c1, Offset c2, Offset end);
  // An SVG arc from the current point to `end` on an ellipse of radii `r`
  // rotated by `rotation` radians; `largeArc`/`clockwise` pick one of the
  // four candidate arcs. Radii too small to reach are scaled up, as in SVG.
  struct ArcFlags {
    bool largeArc = false;
    bool clockwise = true;
  };
  Path& arcToPoint(Offset end, Size r, double rotation, ArcFlags flags);
  Path& addRRect(const RRect& r);
  Path& addOval(const Rect& r);
  Path& close();
  Path& setFillRule(FillRule r) {
    rule_ = r;
    return *this;
  }
  FillRule fillRule() const { return rule_; }
  bool empty() const { return ops_.empty(); }
  Offset currentPoint() const { return current_; }

  // Appends the path to `cr`'s current path and sets its fill rule.
  void addTo(cairo_t* cr) const;
  // Whether `p` is inside (by the fill rule).
  bool contains(Offset p) const;

 private:
  struct Move { Offset p; };
  struct Line { Offset p; };
  struct Cubic { Offset c1, c2, p; };
  struct Close {};
  struct Shape { RRect rrect; bool oval; };
  std::vector<std::variant<Move, Line, Cubic, Close, Shape>> ops_;
  Offset current_, start_;
  FillRule rule_ = FillRule::nonZero;
};

enum class PaintStyle { fill, stroke };
// Cairo's compositing operators by their usual names.
enum class BlendMode { srcOver, src, clear, srcIn, dstIn, dstOut, multiply, screen, plus };

struct Paint {
  Color color = kBlack;
  std::optional<Gradient> gradient;  // over the path's bounds when set
  PaintStyle style = PaintStyle::fill;
  double strokeWidth = 1;
  std::vector<double> dashes;
  BlendMode blend = BlendMode::srcOver;
  bool antialias = true;
  // A Gaussian blur of the filled or stroked shape (sigma in logical
  // pixels; 0: sharp), e.g. a soft glow behind a ring.
  double maskBlurSigma = 0;
};

// Fills or strokes `path` with `paint` (the Cairo state is restored after).
void drawPath(cairo_t* cr, const Path& path, const Paint& paint);

}  // namespace zevo::kit
