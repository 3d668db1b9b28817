/*
 * Plain value types for measuring, placing and mapping boxes. Constraints bound a child's size, an
 * Alignment turns the space left over into an offset, and a Transform2D maps the resulting points.
 * Rectangles store edges rather than a size, and y grows downwards. Constructors check nothing, so
 * inverted rectangles and crossed limits can occur, and the methods state how they treat them.
 */
#pragma once
// Value types of the layout and paint layers, in logical pixels.

#include <algorithm>
#include <cmath>
#include <limits>

namespace zevo::kit {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

struct Offset {
  double x = 0;
  double y = 0;
  constexpr Offset operator+(Offset o) const { return {x + o.x, y + o.y}; }
  constexpr Offset operator-(Offset o) const { return {x - o.x, y - o.y}; }
  constexpr Offset operator*(double k) const { return {x * k, y * k}; }
  constexpr Offset operator-() const { return {-x, -y}; }
  constexpr bool operator==(const Offset&) const = default;
  double distance() const { return std::hypot(x, y); }
};

struct Size {
  double width = 0;
  double height = 0;
  constexpr bool operator==(const Size&) const = default;
  // The far edges are outside: a 10 by 10 size contains (0, 0) but not (10, 5).
  constexpr bool contains(Offset p) const {
    return p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
  }
  constexpr double shortestSide() const { return std::min(width, height); }
};

struct Rect {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  static constexpr Rect fromLTWH(double l, double t, double w, double h) {
    return {l, t, l + w, t + h};
  }
  static constexpr Rect fromOffsetSize(Offset o, Size s) { return fromLTWH(o.x, o.y, s.width, s.height); }
  constexpr double width() const { return right - left; }
  constexpr double height() const { return bottom - top; }
  constexpr Size size() const { return {width(), height()}; }
  constexpr Offset topLeft() const { return {left, top}; }
  constexpr Offset center() const { return {(left + right) / 2, (top + bottom) / 2}; }
  // Left and top belong to the rectangle, right and bottom do not, so two that share an edge never
  // both claim a point on it.
  constexpr bool contains(Offset p) const {
    return p.x >= left && p.y >= top && p.x < right && p.y < bottom;
  }
  // The negated comparisons also count inverted rectangles and NaN edges as empty.
  constexpr bool isEmpty() const { return !(right > left) || !(bottom > top); }
  constexpr Rect translate(Offset o) const { return {left + o.x, top + o.y, right + o.x, bottom + o.y}; }
  // A negative d shrinks, and can invert a rectangle narrower than twice that amount.
  constexpr Rect inflate(double d) const { return {left - d, top - d, right + d, bottom + d}; }
  // Without an overlap the result is inverted: spans 0..10 and 20..30 give left 20 and right 10, a
  // width of -10. Test isEmpty() before using its size.
  constexpr Rect intersect(const Rect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  // Strict comparisons, so rectangles that only touch do not overlap.
  constexpr bool overlaps(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  constexpr bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
  // Each value applies to both sides: a horizontal of 8 makes horizontal() return 16.
  static constexpr EdgeInsets symmetric(double horizontal, double vertical) {
    return {horizontal, vertical, horizontal, vertical};
  }
  static constexpr EdgeInsets only(double l, double t, double r, double b) { return {l, t, r, b}; }
  constexpr double horizontal() const { return left + right; }
  constexpr double vertical() const { return top + bottom; }
  constexpr bool operator==(const EdgeInsets&) const = default;
};

// -1..1 on each axis: (-1,-1) is the top-left corner, (0,0) the centre.
struct Alignment {
  double x = 0;
  double y = 0;
  constexpr bool operator==(const Alignment&) const = default;
  // Where a box of size `child` sits inside `parent`.
  constexpr Offset inscribe(Size parent, Size child) const {
    // Shares out the free space: with parent width 100 and child width 40, x = -1, 0 and 1 give 0,
    // 30 and 60. A child larger than its parent gets a negative offset unless aligned to the near
    // edge.
    return {(parent.width - child.width) * (x + 1) / 2, (parent.height - child.height) * (y + 1) / 2};
  }
  // Gives a point of the rectangle itself, with no child size involved.
  constexpr Offset withinRect(const Rect& r) const {
    return {r.left + r.width() * (x + 1) / 2, r.top + r.height() * (y + 1) / 2};
  }
  static constexpr Alignment topLeft() { return {-1, -1}; }
  static constexpr Alignment topCenter() { return {0, -1}; }
  static constexpr Alignment topRight() { return {1, -1}; }
  static constexpr Alignment centerLeft() { return {-1, 0}; }
  static constexpr Alignment center() { return {0, 0}; }
  static constexpr Alignment centerRight() { return {1, 0}; }
  static constexpr Alignment bottomLeft() { return {-1, 1}; }
  static constexpr Alignment bottomCenter() { return {0, 1}; }
  static constexpr Alignment bottomRight() { return {1, 1}; }
};

// Limits a parent hands down; a child picks a size inside them.
struct BoxConstraints {
  double minWidth = 0;
  double maxWidth = kInfinity;
  double minHeight = 0;
  double maxHeight = kInfinity;

  static constexpr BoxConstraints tight(Size s) { return {s.width, s.width, s.height, s.height}; }
  static constexpr BoxConstraints loose(Size s) { return {0, s.width, 0, s.height}; }
  static constexpr BoxConstraints tightFor(double w, double h) { return {w, w, h, h}; }
  // Infinite minimums ask for all the room there is. They become usable through enforce(): inside
  // a parent's 0..300 both limits turn into 300.
  static constexpr BoxConstraints expand() { return {kInfinity, kInfinity, kInfinity, kInfinity}; }

  // Uses >= so that a minimum above the maximum also counts as tight.
  constexpr bool hasTightWidth() const { return minWidth >= maxWidth; }
  constexpr bool hasTightHeight() const { return minHeight >= maxHeight; }
  constexpr bool isTight() const { return hasTightWidth() && hasTightHeight(); }
  constexpr bool hasBoundedWidth() const { return maxWidth < kInfinity; }
  constexpr bool hasBoundedHeight() const { return maxHeight < kInfinity; }

  // std::clamp needs ordered limits, so the upper one is raised to at least the minimum. The
  // minimum therefore wins: limits of 50 and 20 give 50.
  constexpr double constrainWidth(double w) const { return std::clamp(w, minWidth, std::max(minWidth, maxWidth)); }
  constexpr double constrainHeight(double h) const {
    return std::clamp(h, minHeight, std::max(minHeight, maxHeight));
  }
  constexpr Size constrain(Size s) const { return {constrainWidth(s.width), constrainHeight(s.height)}; }
  // An axis without a finite maximum comes out infinite, so check hasBoundedWidth() or
  // hasBoundedHeight() before using it as a real size.
  constexpr Size biggest() const { return {constrainWidth(kInfinity), constrainHeight(kInfinity)}; }
  constexpr Size smallest() const { return {constrainWidth(0), constrainHeight(0)}; }

  constexpr BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
  constexpr BoxConstraints deflate(const EdgeInsets& e) const {
    const double h = e.horizontal(), v = e.vertical();
    // Insets wider than the box leave 0, never a negative limit. Widths of 100..120 less 30 become
    // 70..90; less 200 they become 0..0.
    const double dminW = std::max(0.0, minWidth - h), dminH = std::max(0.0, minHeight - v);
    return {dminW, std::max(dminW, maxWidth - h), dminH, std::max(dminH, maxHeight - v)};
  }
  // These constraints narrowed to lie inside `o` (the parent's).
  constexpr BoxConstraints enforce(const BoxConstraints& o) const {
    // The limits of o must be ordered, as std::clamp requires. Widths of 0..500 inside 100..300
    // become 100..300.
    return {std::clamp(minWidth, o.minWidth, o.maxWidth), std::clamp(maxWidth, o.minWidth, o.maxWidth),
            std::clamp(minHeight, o.minHeight, o.maxHeight), std::clamp(maxHeight, o.minHeight, o.maxHeight)};
  }
  constexpr bool operator==(const BoxConstraints&) const = default;
};

// A 2-D affine map (same layout as cairo_matrix_t): x' = xx*x + xy*y + x0.
struct Transform2D {
  // The order is column by column, and the braced initialisers below depend on it.
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;

  static constexpr Transform2D translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  static constexpr Transform2D scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // A positive angle turns the x axis towards the y axis, which is clockwise with y pointing down:
  // a quarter turn takes (1, 0) to (0, 1).
  static Transform2D rotation(double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
  }
  // this ∘ o: apply `o` first, then this.
  constexpr Transform2D operator*(const Transform2D& o) const {
    // Order matters: translation(10, 0) * scaling(2, 2) takes x = 3 to 16, while the swapped
    // product takes it to 26.
    return {xx * o.xx + xy * o.yx, yx * o.xx + yy * o.yx, xx * o.xy + xy * o.yy,
            yx * o.xy + yy * o.yy, xx * o.x0 + xy * o.y0 + x0, yx * o.x0 + yy * o.y0 + y0};
  }
  constexpr Offset apply(Offset p) const { return {xx * p.x + xy * p.y + x0, yx * p.x + yy * p.y + y0}; }
  constexpr double determinant() const { return xx * yy - xy * yx; }
  // The inverse, or nullopt-like identity flag when singular.
  constexpr bool invert(Transform2D& out) const {
    const double det = determinant();
    // On failure out is left untouched, so the result must be checked before out is used.
    if (det == 0 || !std::isfinite(det)) return false;
    // The offset is the inverted linear part applied to (-x0, -y0). Scaling by 2 with x0 = 10
    // inverts to 0.5 and -5, which takes 16 back to 3.
    out = {yy / det, -yx / det, -xy / det, xx / det, (xy * y0 - yy * x0) / det, (yx * x0 - xx * y0) / det};
    return true;
  }
  constexpr bool operator==(const Transform2D&) const = default;
};

}  // namespace zevo::kit
