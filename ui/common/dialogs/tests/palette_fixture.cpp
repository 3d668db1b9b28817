/*
 * Builds the dialog palette from the violet theme context on each call.
 */
#include "ui/common/dialogs/tests/palette_fixture.h"

#include "ui/common/theme_colors/tests/theme_fixture.h"

namespace zevo::ui::testing_fixture {

DialogPalette violetPalette() { return dialogPalette(violetContext()); }

}  // namespace zevo::ui::testing_fixture
