#pragma once
// The small line glyphs the shared pieces and the track list draw (note,
// queue, clock, checks, menu dots, drag handle, still now-playing bars),
// painted on a 24-unit grid scaled to any size.

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

enum class PieceGlyph { note, queueMusic, clock, check, checkCircle, emptyCircle, dots, handle, bars };

// A `size` square with the glyph in `color`.
kit::ViewPtr pieceGlyph(PieceGlyph glyph, double size, kit::Color color);

}  // namespace zevo::ui
