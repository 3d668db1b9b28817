#pragma once
// Static painters that change only with their inputs: the equaliser's
// response line, the listen-together rings and the My Wave streak flame.

#include <optional>
#include <vector>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/painting/path.h"
#include "toolkit/ui/rendering/render_effects.h"

namespace zevo::ui {

// The response line behind the equaliser's band sliders: dashed guides at
// the top, at 0 dB and at the bottom, a smooth line through the gains and a
// soft area between it and the 0 dB level.
class EqCurvePainter : public kit::Painter {
 public:
  struct Inputs {
    std::vector<double> values;  // dB, one per band
    double minimum = -12, maximum = 12;
    double inset = 10;
    kit::Color lineColour, guideColour;
  };
  explicit EqCurvePainter(Inputs in) : in_(std::move(in)) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  Inputs in_;
};

// The level of a gain in a box of height `h`: the maximum at `inset`, the
// minimum at h − inset (a span under 0.1 dB counts as 24 dB; a reversed
// range or a gain that is not a number gives the minimum's level).
double eqLevel(double gain, double minimum, double maximum, double inset, double h);
// The points the line goes through: x = W/n·(j + 0.5).
std::vector<kit::Offset> eqCurvePoints(const EqCurvePainter::Inputs& in, kit::Size size);

// Three thin rings and three dots around (0.5 W, 0.54 H), not clipped.
class TogetherRingsPainter : public kit::Painter {
 public:
  TogetherRingsPainter(kit::Color a, kit::Color b) : a_(a), b_(b) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  kit::Color a_, b_;
};

// The streak flame on a 24 × 24 grid: in full colour with gradients, or in
// one colour with the lens cut out and the dot kept.
class StreakFlamePainter : public kit::Painter {
 public:
  explicit StreakFlamePainter(std::optional<kit::Color> colour = std::nullopt) : colour_(colour) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  std::optional<kit::Color> colour_;
};

const kit::Path& streakFlameOuterPath();
const kit::Path& streakFlameInnerPath();
const kit::Path& streakFlameDotPath();

}  // namespace zevo::ui
