#pragma once
// The header controls of the now-playing page: the title and artist links
// and the "Ещё" menu button with the track's actions. Main thread only.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/common/theme_colors/theme_colors.h"

namespace zevo::ui {

class PlayerController;

kit::ViewPtr nowPlayingTitleLink(const ThemeContext& theme, std::string title, double size,
                                 bool enabled, std::function<void()> onTap);
kit::ViewPtr nowPlayingArtistLink(const ThemeContext& theme, std::string artist,
                                  std::function<void()> onTap);

// The menu's entries for the track, in order (built each time it opens).
// `where` answers the page's context while it is shown.
std::vector<kit::MenuItem> nowPlayingMenuItems(std::function<kit::BuildContext*()> where,
                                               PlayerController* c, const core::Track& track,
                                               DesktopNavState* nav);
// The playing duration handed to a lyrics source switch: only above 10
// whole seconds, in whole milliseconds.
std::optional<double> lyricsSwitchSeconds(std::optional<std::chrono::microseconds> duration);

kit::ViewPtr nowPlayingMoreButton(const ThemeContext& theme, PlayerController* c, core::Track track,
                                  DesktopNavState* nav);

}  // namespace zevo::ui
