#pragma once
// Installs the compact service status banner of the app's status monitor
// into the main shell's banner slot. Call once before the root view is
// built. Main thread only.

namespace zevo::ui {

struct ShellSlots;
class ServiceStatusMonitor;

// `monitor` defaults to serviceStatusMonitor(); it must outlive the shell.
void installStatusBanner(ShellSlots& slots, ServiceStatusMonitor* monitor = nullptr);

}  // namespace zevo::ui
