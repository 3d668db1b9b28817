#pragma once
// The square a code is held in over the camera preview of the sign-in
// approval: where it lies for the space given, and the overlay that paints
// it there and lets every pointer through.

#include <cairo.h>

#include <functional>

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct QrScanWindowGeometry {
  kit::Rect window;
  double radius = 20;
  bool operator==(const QrScanWindowGeometry&) const = default;
};
// Compact below 480 px of height; the side is 0.72 of the shorter of the
// width and the height less the controls, within 96..280. In an area too
// low for the window's 8 px margins (under side + 16) its centre keeps the
// lower bound, side / 2 + 8.
QrScanWindowGeometry qrScanWindowGeometry(kit::Size area);

// The overlay of the full area, ignoring the pointer: `draw` (the page's
// scan-window drawing) paints the window it is given; without it the area
// around the window is dimmed and the window outlined.
using ScanWindowDrawing =
    std::function<void(cairo_t*, kit::Size area, const QrScanWindowGeometry& window)>;
kit::ViewPtr qrScanWindow(ScanWindowDrawing draw = {});

}  // namespace zevo::ui
