#pragma once
// Installs the full track menu and My Wave's feedback on every like toggle.
// Main thread only.

namespace zevo::ui {

void installMenusModule();

}  // namespace zevo::ui
