#pragma once
// LyricsPanel: the lyrics of one track for the desktop side panel's lyrics
// tab (side layout: compact type, the offset and tempo chips and the
// options button over the bottom right corner) and the now-playing page
// (large layout: bigger type, faded edges, no controls). Synced lyrics
// follow the player's position and seek on a tap; plain lyrics show as
// text; otherwise a message. Hosts key it "side_lyr_" / "np_lyr_" +
// trackMatchKey (lyricsPanelKey). Built at first show; main thread only.

#include <memory>
#include <string>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class LyricsPanel : public kit::StatefulView {
 public:
  LyricsPanel(core::Track t, bool isLarge) : track(std::move(t)), large(isLarge) {}
  core::Track track;
  bool large = false;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// The panel keyed for its host: "side_lyr_" or "np_lyr_" + trackMatchKey.
kit::ViewPtr lyricsPanel(const core::Track& track, bool large);

// The lead of the panel's lyric clock, s.
inline constexpr double kLyricsPanelLead = 0.22;

}  // namespace zevo::ui
