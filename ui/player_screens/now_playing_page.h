#pragma once
// NowPlayingPage: the main window's player tab. The playing track large
// (artwork that toggles play and pause and takes the wheel for volume, the
// "МОЯ ВОЛНА" label in wave mode, title and artist links, the heart, the
// "Ещё" menu, the seek bar with the best moment and the transport row) with
// the lyrics column beside or under it while the track has lyrics, or
// with nothing playing an empty state whose button starts My Wave. Built
// when the tab is first shown. Main thread only.

#include <optional>
#include <string>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/app/desktop_nav_state.h"

namespace zevo::ui {

class PlayerController;

kit::ViewPtr nowPlayingPage(DesktopNavState* nav);

// The page's layout of a w × h area: the artwork side and whether it is
// the wide layout (w ≥ 860), both without the lyrics column.
struct NowPlayingLayout {
  bool wide = false;
  double art = 0;
  double side = 0;  // the wide layout's inner space left and right
};
NowPlayingLayout nowPlayingLayout(double w, double h);
// The empty state's picture side: clamp(min(0.42 h, 0.4 w), 180, 260).
double emptyPictureSide(double w, double h);
// The artwork's corner radius: clamp(0.062 size, 18, 26).
double nowPlayingArtworkRadius(double size);
// An address the artwork shows: https, http, file or "/avatars/".
bool isUsableArtworkUrl(const std::optional<std::string>& url);

// The centred transport row of the page.
kit::ViewPtr transportControls(PlayerController* controller, std::optional<core::Track> track,
                               bool playing);

}  // namespace zevo::ui
