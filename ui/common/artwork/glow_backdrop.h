#pragma once
// The soft elliptical glow laid behind page content, and the scope that
// keeps such glows inside their box. The backdrop fills its parent (place
// it in a stack), ignores the pointer and paints on its own layer.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct GlowOptions {
  kit::Color color;                  // its own alpha is replaced by the opacity ramp
  kit::Alignment alignment;          // centre, −1..1 of the box
  double radiusFactorX = 0.5, radiusFactorY = 0.5;  // of the box width and height
  double opacity = 1;                // clamped to 0..1
  bool contain = false;              // keep the ellipse inside the box
  bool operator==(const GlowOptions&) const = default;
};

// One glow: a radial ramp (stops 0, 0.25, 0.52, 0.78, 1 at opacity × 1,
// 0.65, 0.28, 0.06, 0) stretched to an ellipse of radii rx × w, ry × h.
class GlowPainter : public kit::Painter {
 public:
  explicit GlowPainter(GlowOptions opts) : options_(opts) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const GlowOptions& opts() const { return options_; }

 private:
  GlowOptions options_;
};

// The ellipse's radii for a box, after `contain`; none draws nothing.
struct GlowEllipse {
  double cx, cy, rx, ry;
};
std::optional<GlowEllipse> glowEllipse(const GlowOptions& opts, kit::Size box);

// Marks the subtree below it: glow backdrops inside keep within their box.
kit::ViewPtr glowContainScope(kit::ViewPtr child);

// `opts.contain` is ignored: a scope above the backdrop decides it.
kit::ViewPtr glowBackdrop(GlowOptions opts);

}  // namespace zevo::ui
