#pragma once
// The factory of the start-up's "audio" phase: the playback controller of
// ui/player on the native core, seen through its PlayerPort.
#include "ui/app/app_ports.h"

namespace zevo::ui {

// Creates the native engine, services and controller (kept for the life of
// the process), initialises the controller, installs it as the process-wide
// player and answers its port.
kit::Task<PlayerPort*> createNativePlayer();

}  // namespace zevo::ui
