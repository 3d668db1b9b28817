#pragma once
// What a decorated box paints behind (or in front of) its child: shadows, a
// fill colour or gradient, and a border, all following one rounded outline.

#include <optional>
#include <vector>

#include "toolkit/ui/foundation/rrect.h"
#include "toolkit/ui/painting/blur.h"
#include "toolkit/ui/painting/gradient.h"

namespace zevo::kit {

struct BorderSide {
  Color color = kBlack;
  double width = 1;
  std::vector<double> dashes;  // on/off lengths; empty draws a solid line
  bool operator==(const BorderSide&) const = default;
};

enum class BoxShape { rectangle, circle };

struct BoxDecoration {
  std::optional<Color> color;
  std::optional<Gradient> gradient;  // painted over `color`
  BorderRadius borderRadius;
  std::optional<BorderSide> border;  // drawn inside the outline
  std::vector<BoxShadow> boxShadow;
  BoxShape shape = BoxShape::rectangle;
  bool operator==(const BoxDecoration&) const = default;

  // The outline for a box at `rect`.
  RRect outline(const Rect& rect) const;
};

void paintDecoration(cairo_t* cr, const BoxDecoration& d, const Rect& rect, double scale);

// Device pixels per user unit of `cr`: its transformation times the target
// surface's device scale (HiDPI windows).
double deviceScale(cairo_t* cr);
// The target surface's device scale alone.
double surfaceScale(cairo_t* cr);

}  // namespace zevo::kit
