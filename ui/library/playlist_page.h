#pragma once
// The page of one local playlist, pushed over the shell (from a shared
// playlist's saved copy): its cover, name and count, "Слушать" and
// "Перемешать", a search in the playlist, the pin of its library tile, the
// delete action, and the track list with tap-to-play, removal and drag
// reordering. It keeps its own copy of the playlists (a process-wide cache
// shown at once) and reloads 90 ms after each change of the library.
// Main thread only.

#include <memory>
#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class PlaylistPage : public kit::StatefulView {
 public:
  std::string playlistId;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr playlistPage(std::string playlistId);

// Drops the playlists the pages keep between openings (another user's once
// the session changes).
void forgetPlaylistPageLists();

// The hero cover's side for a window: 112 below 500 px of height, 200 from
// 640 px of height and 340 px of width, else 152.
double playlistCoverSize(double width, double height);

// The page's size rules for a window: the cover side, smaller hero buttons
// below 380 px of width, denser header buttons below 360 px of width and a
// lower search field below 460 px of height.
struct PlaylistPageLayout {
  double coverSize = 200;
  bool compactButtons = false;
  bool compactHeader = false;
  bool compactSearch = false;
  bool operator==(const PlaylistPageLayout&) const = default;
};
PlaylistPageLayout playlistPageLayout(double width, double height);

}  // namespace zevo::ui
