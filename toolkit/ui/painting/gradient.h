#pragma once
// Gradients described relative to the box they fill. Stops are 0..1; when the
// stop list is empty the colours are spread evenly.

#include <variant>
#include <vector>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"

typedef struct _cairo_pattern cairo_pattern_t;

namespace zevo::kit {

struct LinearGradient {
  Alignment begin = Alignment::centerLeft();
  Alignment end = Alignment::centerRight();
  std::vector<Color> colors;
  std::vector<double> stops;
  bool operator==(const LinearGradient&) const = default;
};

// `radius` is a fraction of the box's shortest side. With `elliptical` the
// circle is stretched to the box's aspect ratio.
struct RadialGradient {
  Alignment center = Alignment::center();
  double radius = 0.5;
  std::vector<Color> colors;
  std::vector<double> stops;
  bool elliptical = false;
  bool operator==(const RadialGradient&) const = default;
};

// Colours swept clockwise around `center` from startAngle to endAngle
// (radians, 0 pointing right). Drawn as a Coons-patch mesh.
struct SweepGradient {
  Alignment center = Alignment::center();
  double startAngle = 0;
  double endAngle = 6.283185307179586;
  std::vector<Color> colors;
  std::vector<double> stops;
  bool operator==(const SweepGradient&) const = default;
};

using Gradient = std::variant<LinearGradient, RadialGradient, SweepGradient>;

// A new Cairo pattern for `g` over `rect` (the caller owns the reference), or
// nullptr when the gradient has no colours.
cairo_pattern_t* createGradientPattern(const Gradient& g, const Rect& rect);

// The colour of a stop list at t (0..1), used by the sweep mesh and tests.
Color sampleStops(const std::vector<Color>& colors, const std::vector<double>& stops, double t);

}  // namespace zevo::kit
