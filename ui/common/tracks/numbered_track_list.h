#pragma once
// An album's tracks as numbered rows in one rounded block: the number (an
// equaliser mark on the playing row, a check on a selected one), the
// picture (the track's, else the album's, else a note), title and artist,
// the time and a "more" button that opens the track menu. It follows the
// player's current item (a row plays when its url is the item's address)
// and a page's shared selection: while selecting, a tap selects (a selected
// row stays selected); a long press starts selecting. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/artwork/sized_artwork_image.h"
#include "ui/common/tracks/track_list.h"
#include "ui/common/tracks/track_selection.h"

namespace zevo::ui {

struct NumberedTrackListOptions {
  std::vector<core::Track> tracks;
  std::shared_ptr<TrackSelection> selection;   // none: no selection
  std::function<void(int)> onTap;              // a tap while nothing is selected
  std::optional<std::string> fallbackArtwork;  // for rows whose track has none
  // The playing row's url; none: the player's current media item.
  std::optional<std::string> playingUrl;
  std::optional<double> viewWidth;  // none: the window's width
  ArtworkImages* images = nullptr;  // ArtworkImages::shared() when null
};

// Below this width the rows are compact (narrower margins and button).
inline constexpr double kNumberedListCompactWidth = 360;

// The corner radii of row `index` of `count`: 24 at the block's outer
// corners, 6 elsewhere (a single row is round on all four).
struct RowCorners {
  double top = 6, bottom = 6;
  bool operator==(const RowCorners&) const = default;
};
RowCorners numberedRowCorners(int index, int count);

// Rows take `palette.playingBackground` while playing, the selected and
// neutral row colours otherwise.
kit::ViewPtr numberedTrackList(NumberedTrackListOptions options, TrackListPalette palette);

}  // namespace zevo::ui
