#pragma once
// The full-screen player's seek bar: a 30 px wave track that a tap or a
// horizontal drag seeks, the elapsed and remaining times, and between them
// the "Лучший момент" chip; the played part waves while the player plays.
// SeekBarSlot loads the track's heatmap and gives the bar its best moment.
// Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "contract/records.h"
#include "contract/track.h"
#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/common/painters/playback_decorations.h"

namespace zevo::ui {

struct FullPlayerSeekBarOptions {
  std::optional<BestMoment> bestMoment;
  std::string label;
  std::function<void()> onTap;  // the chip; none: not pressable
  double width = 0;             // the bar's laid-out width (taps map onto it)
};
kit::ViewPtr fullPlayerSeekBar(FullPlayerSeekBarOptions options);

class TrackHeatmapCache;
// The cache the slots read: the process's trackHeatmapCache unless a test
// installs its own (null puts the process's back).
void setSeekBarHeatmaps(TrackHeatmapCache* cache);

// One request per slot; the player keys the slot by the track's URL.
kit::ViewPtr seekBarSlot(std::optional<core::Track> track, double width);

}  // namespace zevo::ui
