#pragma once
// What a subtree knows of its window: logical size, pixel ratio, zoom, insets,
// text scale and whether animations are off. A media scope overrides it for a
// subtree; the root provides one from the frame size.

#include <algorithm>

#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/views.h"

namespace zevo::kit {

struct MediaData {
  Size size;               // logical pixels, after zoom
  double pixelRatio = 1;   // device pixels per logical pixel, zoom included
  double zoom = 1;         // the UI's own zoom (0.85..1.65)
  EdgeInsets insets;       // already divided by zoom
  double textScale = 1;    // clamped to 0.85..1.18
  bool disableAnimations = false;
  bool operator==(const MediaData&) const = default;

  static constexpr double kMinZoom = 0.85, kMaxZoom = 1.65;
  static constexpr double kMinTextScale = 0.85, kMaxTextScale = 1.18;
  // The media a zoomed subtree sees inside a window of `outer`.
  MediaData zoomed(double z) const {
    MediaData m = *this;
    m.zoom = std::clamp(z, kMinZoom, kMaxZoom);
    m.size = {size.width / m.zoom, size.height / m.zoom};
    m.pixelRatio = pixelRatio * m.zoom;
    m.insets = {insets.left / m.zoom, insets.top / m.zoom, insets.right / m.zoom, insets.bottom / m.zoom};
    return m;
  }
  MediaData withTextScale(double s) const {
    MediaData m = *this;
    m.textScale = std::clamp(s, kMinTextScale, kMaxTextScale);
    return m;
  }
};

// The nearest media, rebuilding `ctx` when it changes; a default when none.
const MediaData& mediaOf(BuildContext& ctx);

ViewPtr mediaScope(MediaData data, ViewPtr child);

// Scales the whole subtree by `zoom` (clamped) and tells it the zoomed media:
// its layout sees size ÷ zoom, and it paints ×zoom.
ViewPtr zoomScope(double zoom, ViewPtr child);

// Width breakpoints for layouts that change with the window (460, 760, 1040).
int widthBreakpoint(double width);

}  // namespace zevo::kit
