#pragma once
// The drawn parts of the vinyl record: the disc with its grooves and a
// transparent centre for the label, the still sheen over it, and the tone
// arm in its 520 × 900 design box (pivot at design pixel 315, 135). Each is
// a constant drawing of its box; none repaints on a rebuild.

#include "toolkit/ui/rendering/render_effects.h"

namespace zevo::ui {

// The label's share of the record's diameter; the disc leaves it clear.
inline constexpr double kVinylLabelFraction = 0.345;
// The arm's design box and its pivot within it.
inline constexpr double kTonearmDesignWidth = 520, kTonearmDesignHeight = 900;
inline constexpr double kTonearmPivotX = 315, kTonearmPivotY = 135;

class VinylRecordPainter : public kit::Painter {
 public:
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter&) const override { return false; }
};

class VinylSheenPainter : public kit::Painter {
 public:
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter&) const override { return false; }
};

class TonearmPainter : public kit::Painter {
 public:
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter&) const override { return false; }
};

}  // namespace zevo::ui
