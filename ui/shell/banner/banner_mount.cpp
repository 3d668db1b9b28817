/*
 * Fills the shell's status banner slot with a callback that builds the compact banner, looking up
 * the default monitor when called.
 */
#include "ui/shell/banner/banner_mount.h"

#include "ui/service/service_context.h"
#include "ui/shell/banner/service_status_banner.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

void installStatusBanner(ShellSlots& slots, ServiceStatusMonitor* monitor) {
  slots.statusBanner = [monitor] {
    return serviceStatusBanner(monitor ? *monitor : serviceStatusMonitor(), true);
  };
}

}  // namespace zevo::ui
