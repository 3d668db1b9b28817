#pragma once
// The downloads page as a page of its own, for where no shell navigation
// is at hand (the settings page opens it then): a title bar "Скачанное"
// with a back arrow that leaves the window's caption buttons their corner,
// over the downloads page without navigation. Main thread only.

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::ViewPtr downloadsScreen();
// Pushes it over the shell, in the window frame, through the app's
// navigator; false when there is none yet.
bool pushDownloadsScreen();

}  // namespace zevo::ui
