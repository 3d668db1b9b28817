#pragma once
// The line and solid glyphs the shared controls draw, scaled to any size.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

enum class ControlIcon {
  play, pause, shuffle, back, group, people, musicNote, image, close,
  check, eyedropper, palette, devices, tune,
};

// A square of `size` px with the glyph in `color`.
kit::ViewPtr controlIcon(ControlIcon icon, double size, kit::Color color);

}  // namespace zevo::ui
