#pragma once
// Palettes for the view tests, built in their own file: theme headers and
// toolkit views use different colour types and never meet in one file.

#include "ui/common/dialogs/dialog_palette.h"

namespace zevo::ui::testing_fixture {

// The default preset, no profile background.
DialogPalette violetPalette();

}  // namespace zevo::ui::testing_fixture
