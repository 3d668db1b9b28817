/*
 * Works out the rectangles of a seek track from its inputs and fills them. seekTrackGeometry needs
 * no Cairo context and leaves out each part that would be too small to see; paint draws just the
 * parts that are set.
 */
#include "ui/common/painters/seek_track_painter.h"

#include <cairo.h>

#include <algorithm>

#include "toolkit/ui/painting/path.h"
#include "ui/base/theme/safe_clamp.h"
#include "ui/common/painters/painter_math.h"
#include "ui/common/painters/painter_paint.h"

namespace zevo::ui {

std::optional<SeekTrackGeometry> seekTrackGeometry(const SeekTrackInputs& in, kit::Size size) {
  const double W = size.width, H = size.height;
  if (!(W > 0) || !(H > 0)) return std::nullopt;
  const double t = std::max(finiteOrZero(in.thickness), 0.0);
  const double y0 = H / 2 - t / 2;
  SeekTrackGeometry g;
  g.track = {0, y0, W, y0 + t};
  const double start = finiteOrZero(in.segmentStart), end = finiteOrZero(in.segmentEnd);
  if (in.showSegment && end > start) {
    // The minimum width applies first and the room up to the right edge limits it after. With W =
    // 200, a segment from 0.98 to 0.99 and a minimum of 8, the length goes from 2 to 8 and then to
    // 4.
    double length = std::max((end - start) * W, finiteOrZero(in.minSegmentWidth));
    length = std::min(length, W - W * start);
    if (length > 0.5) {
      const double x0 = safeClamp(W * start, 0, W);
      g.segment = kit::Rect{x0, y0, x0 + length, y0 + t};
    }
  }
  // For W = 200, thickness 6 and progress 0.01, x is 2: the played bar is drawn 6 px wide, while
  // the thumb stays centred at 2.
  const double x = safeClamp(finiteOrZero(in.progress), 0, 1) * W;
  // A short played part is never narrower than a circle of the track's
  // thickness.
  if (x > 0.5) g.played = kit::Rect{0, y0, std::max(x, std::min(W, t)), y0 + t};
  if (finiteOrZero(in.thumbRadius) > 0.2) g.thumb = kit::Offset{safeClamp(x, 0, W), H / 2};
  return g;
}

void SeekTrackPainter::paint(cairo_t* cr, kit::Size size) const {
  const auto g = seekTrackGeometry(in_, size);
  if (!g) return;
  // Half the track's height rounds the ends fully; all three bars share it because they have the
  // same height.
  const double r = g->track.height() / 2;
  auto bar = [&](const kit::Rect& rect, kit::Color c) {
    fillPath(cr, kit::Path().addRRect(kit::RRect::make(rect, kit::BorderRadius::circular(r))), c);
  };
  // Later bars cover earlier ones, so the played part hides the segment below it.
  bar(g->track, in_.trackColour);
  if (g->segment) bar(*g->segment, in_.segmentColour);
  if (g->played) bar(*g->played, in_.progressColour);
  if (g->thumb) {
    // The raw radius can be used here: the thumb is set only when the radius is finite and above
    // 0.2.
    const double tr = in_.thumbRadius;
    fillPath(cr,
             kit::Path().addOval(
                 {g->thumb->x - tr, g->thumb->y - tr, g->thumb->x + tr, g->thumb->y + tr}),
             in_.thumbColour);
  }
}

bool SeekTrackPainter::shouldRepaint(const kit::Painter& old) const {
  const SeekTrackInputs& o = static_cast<const SeekTrackPainter&>(old).in_;
  using kit::sameNumber;
  return !sameNumber(o.progress, in_.progress) || !sameNumber(o.thickness, in_.thickness) ||
         !(o.trackColour == in_.trackColour) || !(o.progressColour == in_.progressColour) ||
         o.showSegment != in_.showSegment || !sameNumber(o.segmentStart, in_.segmentStart) ||
         !sameNumber(o.segmentEnd, in_.segmentEnd) || !(o.segmentColour == in_.segmentColour) ||
         !sameNumber(o.thumbRadius, in_.thumbRadius) || !(o.thumbColour == in_.thumbColour);
}

}  // namespace zevo::ui
