#pragma once
// The tray indicator (Ayatana AppIndicator) and its Russian menu: open the
// window, play or pause, next track, exit.

#include <string>

#include "host/app_state.h"

namespace zevo::host {

// Creates the menu once and the indicator once, after the view's next frame,
// then (re)activates the indicator with the tooltip as its title ("Zevo
// Music" when empty). The tray counts as active from this call on.
void init_tray(AppState& s, const std::string& tooltip);
// Applies tray_title to the indicator while the tray is active.
void set_tray_title(AppState& s);
// Sets the indicator passive and releases it and the menu.
void teardown_tray(AppState& s);

}  // namespace zevo::host
