#pragma once
// A fixed-width side column that shows or hides by growing or shrinking its
// visible width: 210 ms in, 180 ms out in the smooth quality (110 / 95 ms
// reduced), at once when the gate is closed or while `instant` is set (the
// shell sets it while the column's resize handle is dragged). The column is
// laid out at its full width and clipped, anchored at its left edge (side
// left) or its right edge (side right, a column at the end of a row), and
// fades with the reveal. Hidden, it takes no width and builds nothing.

#include <memory>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/motion/motion_gate.h"

namespace zevo::ui {

enum class SlideSide { left, right };

struct SlidingColumnOptions {
  bool visible = true;
  double width = 0;  // the column's full width
  SlideSide side = SlideSide::left;
  bool instant = false;
};

// What the column shows at reveal value v (0..1) and its curved value c.
struct SlidingColumnFrame {
  bool built = false;  // false: an empty box of zero size
  double width = 0;    // visible width
  double opacity = 1;
};
SlidingColumnFrame slidingColumnFrame(const SlidingColumnOptions& o, double v, double curved);

// Forward and reverse durations for the quality.
struct SlidingColumnTiming {
  kit::Duration in, out;
};
SlidingColumnTiming slidingColumnTiming(kit::AnimationQuality quality);

class SlidingColumn : public kit::StatefulView {
 public:
  SlidingColumn(SlidingColumnOptions o, kit::ViewPtr c) : options(o), child(std::move(c)) {}
  SlidingColumnOptions options;
  kit::ViewPtr child;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr slidingColumn(SlidingColumnOptions options, kit::ViewPtr child);

}  // namespace zevo::ui
