#pragma once
// The settings page's small dialogs in the app's dialog shell: the list of
// keyboard shortcuts (a help text; the shell handles the keys), which can
// also quit the app. Each closes itself by popping its route. Main thread
// only.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// The row every settings dialog starts with: a 20 px icon, the bold title
// and a close button that pops the dialog's route.
kit::ViewPtr settingsDialogHeader(kit::BuildContext& ctx, std::string glyph, std::string title);

// At most 460 px wide. With `onQuit` it ends with "Выйти из приложения"
// (runs onQuit) and "Закрыть".
kit::ViewPtr hotkeysDialog(std::function<void()> onQuit = nullptr);

// Opens it over `ctx`; "Выйти из приложения" closes it, then quits the app
// (the playback state is saved first).
void showHotkeysDialog(kit::BuildContext& ctx);

}  // namespace zevo::ui
