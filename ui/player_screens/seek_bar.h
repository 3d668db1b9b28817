#pragma once
// SeekBar: the now-playing page's seek bar (also used by the full-screen
// player). An 18 px bar that shows the played part and the best moment,
// takes taps and drags to seek once the length is known, and under it the
// position, the best-moment chip and the length. It follows the player's
// length and position from their current values, so the first frame shows
// both; position events are thinned to one per tick step (50 ms while
// hovered or dragged, 200 ms otherwise, 500 or 1000 ms when slow, idle or
// unfocused) and dropped while the window is hidden. Main thread only.

#include <chrono>
#include <optional>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class PlayerController;

struct SeekBarOptions {
  PlayerController* controller = nullptr;  // must outlive the bar
  core::Track track;
  std::optional<core::TrackHeatmap> heatmap;
};

kit::ViewPtr seekBar(SeekBarOptions options);

// The position filter's rule: an event passes when it falls in another
// step than the last one passed (position ms / step); the first passes.
struct SeekPositionFilter {
  std::optional<long long> lastBucket;
  bool pass(std::chrono::microseconds position, int stepMs);
};

// The length the bar uses: the player's when known, else the track's
// nominal length to the nearest ms, else zero.
std::chrono::microseconds seekBarDuration(std::optional<std::chrono::microseconds> player,
                                          double trackSeconds);

}  // namespace zevo::ui
