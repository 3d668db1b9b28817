/*
 * Derives the test palette by running controlPalette over the violet theme context.
 */
#include "ui/common/controls/tests/palette_fixture.h"

#include "ui/common/theme_colors/tests/theme_fixture.h"

namespace zevo::ui::testing_fixture {

ControlPalette violetControls() { return controlPalette(violetContext()); }

}  // namespace zevo::ui::testing_fixture
