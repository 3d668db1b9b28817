#pragma once
// The factory of the start-up's "audio" phase: the playback controller of
// ui/player on the native core, seen through its PlayerPort.
#include "ui/base/app_ports.h"

namespace zevo::ui {

// Creates the process's one native audio platform (over the core's two
// decks, polled as often as the window controller's state allows) and
// installs it as the player front end's platform layer, replacing an
// earlier one. Run once at start-up, after the core is loaded and before
// any player exists.
void registerNativeAudioPlatform();

// Creates the services and controller (kept for the life of the process) on
// the installed platform (registering one first when none is), initialises
// the controller, installs it as the process-wide player and answers its
// port.
// Listens, snapshots and outcomes follow the incognito preference.
kit::Task<PlayerPort*> createNativePlayer();

// The start-up's restore of the saved volume, loudness switch and
// equaliser into the installed controller; nothing without one.
kit::Task<void> restoreAudioPreferences();

}  // namespace zevo::ui
