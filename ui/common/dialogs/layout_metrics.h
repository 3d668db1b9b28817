#pragma once
// The view's size and insets as pages and dialogs read them, with the
// derived breakpoints, page padding and dialog sizes. Taken afresh on every
// build so values follow window resizes.

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct LayoutMetrics {
  kit::Size size;
  kit::EdgeInsets padding;      // safe-area insets
  kit::EdgeInsets viewPadding;  // raw system insets
  kit::EdgeInsets viewInsets;   // covered by system UI (on-screen keyboard)

  double width() const { return size.width; }
  double height() const { return size.height; }
  // A width that is not a number fails every comparison: it counts as wide.
  bool isNarrow() const { return width() < 310; }
  bool isCompactWidth() const { return width() < 345; }
  bool isSmallWidth() const { return width() < 380; }
  bool isShortHeight() const { return height() < 640; }
  double pagePadding() const;
  // width - 2 * pagePadding - 32, within 220..360 (360 for a width that is
  // not a finite number).
  double dialogWidth() const;
  // height less the top and bottom safe area and the bottom view inset, >= 0.
  double usableHeight() const;
};

// The metrics of the view a context lies in, taken afresh (the context then
// rebuilds when the view's size or insets change). The window's insets are
// both the safe area and the raw system insets; nothing covers the view on
// the desktop.
LayoutMetrics layoutMetricsOf(kit::BuildContext& ctx);

// Height below 560 or usable height below 480.
bool isCompactWindow(const LayoutMetrics& m);

// The largest box a dialog asking for `requested` may take in a view of
// `view`: width min(w, max(W - 48, 280)), height max(min(h, H - 40), 220).
kit::Size dialogFrameLimits(kit::Size requested, kit::Size view);

}  // namespace zevo::ui
