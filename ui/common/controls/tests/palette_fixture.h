#pragma once
// The control palette of the default preset, built in its own file: theme
// headers and toolkit views use different colour types.

#include "ui/common/controls/control_palette.h"

namespace zevo::ui::testing_fixture {

ControlPalette violetControls();

}  // namespace zevo::ui::testing_fixture
