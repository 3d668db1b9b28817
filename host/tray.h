#pragma once
// The tray indicator (Ayatana AppIndicator) and its Russian menu: open the
// window, play or pause, next track, exit.

#include <memory>
#include <string>

#include "host/app_state.h"
#include "toolkit/async/opened_library.h"

namespace zevo::host {

// The indicator library's functions the tray calls (tray.cpp).
struct IndicatorFunctions;

// The indicator library, opened at run time: linking it would have the
// loader resolve it and the four libraries it brings before main().
struct TrayLibrary : kit::OpenedLibrary<IndicatorFunctions> {};

// Opens `soname` and binds every function the tray calls.
TrayLibrary open_tray_library(const char* soname);
// The library named at build time, opened once on first use; a failure is
// logged once.
const TrayLibrary& tray_library();

// Creates the menu once and the indicator once, after the view's next frame,
// then (re)activates the indicator with the tooltip as its title ("Zevo
// Music" when empty). The tray counts as active from this call on, unless
// the library (s.tray_library, else tray_library()) is known to be
// unavailable: then there is no tray and tray_active stays false. Found
// unavailable when the indicator comes, the tray is torn down and a window
// hidden to it shown again.
void init_tray(AppState& s, const std::string& tooltip);
// Applies tray_title to the indicator while the tray is active.
void set_tray_title(AppState& s);
// Sets the indicator passive and releases it and the menu.
void teardown_tray(AppState& s);

}  // namespace zevo::host
