#pragma once
// The tester badge's emblem, designed on an 84 × 84 grid: a twelve-pointed
// burst with a disc at its centre, a crescent cut out of the disc and a dot
// over the cut. The paths are built once per process on first use.

#include <optional>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/painting/gradient.h"
#include "toolkit/ui/painting/path.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/rendering/render_image.h"

namespace zevo::ui {

// Grid paths, already shifted by (−9, −11).
const kit::Path& badgeBodyPath();  // burst outline and the centre disc
const kit::Path& badgeCutPath();   // the crescent the layered drawing erases
const kit::Path& badgeDotPath();

// The one-fill version with the cut applied: the body minus a slightly
// different crescent, with a slightly different dot. Cairo has no path
// booleans, so the difference is drawn as a clip to the crescent's outside.
void fillBadgeFlat(cairo_t* cr, kit::Size size, kit::Color colour);

// Paints the mark scaled to `size` in one colour (the crescent erased inside
// an offscreen layer). The badge rasteriser draws its images with it.
void drawVectorMark(cairo_t* cr, kit::Size size, kit::Color colour);

class TesterBadgePainter : public kit::Painter {
 public:
  struct Inputs {
    std::optional<kit::Color> colour;     // white when absent
    std::optional<kit::Gradient> shader;  // fills the mark instead of a colour (over the box)
    kit::ImageRef image;                  // a rasterised mark, when one is ready
    const kit::Listenable* repaint = nullptr;
  };
  explicit TesterBadgePainter(Inputs in) : in_(std::move(in)) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;
  const kit::Listenable* repaint() const override { return in_.repaint; }

 private:
  Inputs in_;
};

}  // namespace zevo::ui
