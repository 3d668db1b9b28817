#pragma once
// The first row of the small settings dialogs built in the app dialog shell:
// a 20 px icon, the bold title taking the free width, and a close button.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/views.h"
#include "ui/common/settings_kit/settings_blocks.h"

namespace zevo::ui {

// `onClose` pops the dialog's route; the close glyph is 20 px in a 32 px
// tap area.
kit::ViewPtr appDialogHeader(const SettingsPalette& p, IconView icon, std::string title,
                             std::function<void()> onClose);

}  // namespace zevo::ui
