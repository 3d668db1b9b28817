#pragma once
// The 18 × 18 side-panel toggle glyph: a window frame with a panel on the
// left or the right, filled while that panel is open.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/rendering/render_effects.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class PanelGlyphPainter : public kit::Painter {
 public:
  PanelGlyphPainter(bool left, bool open, kit::Color color) : left_(left), open_(open), color_(color) {}
  void paint(cairo_t* cr, kit::Size size) const override;
  bool shouldRepaint(const kit::Painter& old) const override;

 private:
  bool left_, open_;
  kit::Color color_;
};

enum class PanelSide { left, right };
enum class PanelState { closed, open };
kit::ViewPtr panelGlyph(PanelSide side, PanelState state, kit::Color color, double size = 18);

}  // namespace zevo::ui
