#pragma once
// Mounts the player screens into the main shell: the desktop player bar in
// place of the shell's own and the now-playing page on the player tab.
// Main thread only; before the root view is built.

#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

void installPlayerScreens(ShellSlots& slots);

}  // namespace zevo::ui
