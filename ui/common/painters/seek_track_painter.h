#pragma once
// The track of the seek bar (an 18 px high strip): the rounded track, the
// track's best-moment segment, the played part and a round thumb.

#include <optional>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_effects.h"

namespace zevo::ui {

struct SeekTrackInputs {
  double progress = 0;  // 0..1; not a number draws as 0
  double thickness = 4;
  kit::Color trackColour, progressColour;
  bool showSegment = false;
  double segmentStart = 0, segmentEnd = 0;  // fractions of the track
  kit::Color segmentColour;
  double minSegmentWidth = 6;
  double thumbRadius = 0;  // the seek bar gives 0 or 5.5
  kit::Color thumbColour;
};

// What is drawn: each bar a rounded rectangle of corner radius thickness/2.
struct SeekTrackGeometry {
  kit::Rect track;
  std::optional<kit::Rect> segment, played;
  std::optional<kit::Offset> thumb;
};
std::optional<SeekTrackGeometry> seekTrackGeometry(const SeekTrackInputs& in, kit::Size size);

class SeekTrackPainter : public kit::Painter {
 public:
  explicit SeekTrackPainter(SeekTrackInputs in) : in_(in) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  SeekTrackInputs in_;
};

}  // namespace zevo::ui
