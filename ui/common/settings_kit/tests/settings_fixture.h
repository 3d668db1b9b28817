#pragma once
// The settings palette of the default preset and of an accent theme, built
// in their own file so the tests need no theme headers.

#include "ui/common/dialogs/dialog_palette.h"
#include "ui/common/settings_kit/settings_palette.h"

namespace zevo::ui::testing_fixture {

SettingsPalette violetSettings();
SettingsPalette glassSettings();  // a profile background behind the UI
DialogPalette violetDialog();

}  // namespace zevo::ui::testing_fixture
