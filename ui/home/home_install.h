#pragma once
// Puts the home page into the shell's home tab slot, over the native core,
// the service client and the process's My Wave. Main thread only.

#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

void installHomePage(ShellSlots& slots);

}  // namespace zevo::ui
