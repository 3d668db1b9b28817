#pragma once
// The shell most dialogs of the app are built in: the dialog surface inside
// the shared outline, clipped to it, with the content kept within a maximum
// size and 22 px of space on every side.

#include <optional>

#include "toolkit/ui/widgets/view.h"
#include "ui/common/dialogs/dialog_palette.h"

namespace zevo::ui {

// `maxHeight` absent: the content grows to whatever height it is given. A
// limit that is not a positive number counts as absent.
kit::ViewPtr buildAppDialog(const DialogPalette& palette, kit::ViewPtr content, double maxWidth,
                            std::optional<double> maxHeight = std::nullopt);

}  // namespace zevo::ui
