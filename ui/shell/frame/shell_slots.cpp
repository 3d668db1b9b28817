/*
 * Owns the one ShellSlots object that installers fill and the shell reads.
 */
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

ShellSlots& shellSlots() {
  static ShellSlots slots;
  return slots;
}

}  // namespace zevo::ui
