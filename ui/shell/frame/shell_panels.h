#pragma once
// The parts of the main shell that later screens replace: the frame of a
// page with its title, the side panel's frame for its mode, and the player
// bar slot that shows what the playback controller knows (title, artist,
// play/pause). Main thread only.

#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {

inline constexpr double kPlayerBarHeight = 80;
inline constexpr double kPlayerBarSpacer = 88;

// The Russian title of a tab's page frame; for the pages of one object
// (artist, user profile) the object's name when the navigation state has it.
std::string pageTitle(const DesktopNavState& nav);
std::string sideModeTitle(DesktopSideMode mode);

kit::ViewPtr pageFrame(std::string title);
kit::ViewPtr sidePanelFrame(DesktopSideMode mode);
// Follows the process's playback controller; "Ничего не играет" while
// nothing is current.
kit::ViewPtr shellPlayerBar();

}  // namespace zevo::ui
