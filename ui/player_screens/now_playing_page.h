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
#include "ui/base/desktop_nav_state.h"

namespace zevo::ui {

class PlayerController;

kit::ViewPtr nowPlayingPage(DesktopNavState* nav);

// The page's layout of a w × h area: whether it is the wide layout
// (w ≥ 860), and the sizes and places of its columns without and with the
// lyrics.
struct NowPlayingLayout {
  bool wide = false;
  double art = 0;   // the artwork without lyrics
  double side = 0;  // the wide layout's inner space left and right
  // Wide: the gap between the columns, the content box's width, the two
  // columns' widths, the artwork beside the lyrics and the artwork's left
  // edge in the content box without (centred) and with the lyrics.
  double gap = 0, content = 0, left = 0, right = 0, artSmall = 0;
  double centreShift = 0, sideShift = 0;
  // The lyrics column's height; narrow: the artwork while lyrics show.
  double lyricsHeight = 0, artWithLyrics = 0;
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
