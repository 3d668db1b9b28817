#pragma once
// MixTrackRow: one numbered row of a mix page: the rank or the playback
// mark (a play/pause button while hovered), the cover, title and artist
// (a link when it can be opened), the heart (the shared like button, shown
// while hovered or liked, showing isLiked and running onLike), the duration
// and the more button. It calls the actions it is given.

#include <functional>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/shell/frame/home_palette.h"

namespace zevo::ui {

struct MixTrackRowArgs {
  int rank = 1;
  core::Track track;
  bool isCurrent = false, isPlaying = false, isLiked = false;
  std::function<void()> onTap, onPlayPause;
  std::function<void()> onLike;    // the page's toggle of the favourite
  std::function<void()> onArtist;  // empty: the artist is plain text
  std::function<void()> onMore;
};

// What the leading box shows.
enum class MixRowLead { rank, playButton, pauseButton, pausedGlyph, equaliser };
MixRowLead mixRowLead(bool hovered, bool isCurrent, bool isPlaying);
// Whether the artist is a link: a non-blank artist and an action.
bool mixRowArtistLinked(const core::Track& track, bool hasAction);

kit::ViewPtr mixTrackRow(MixTrackRowArgs args, const HomePalette& palette);

}  // namespace zevo::ui
