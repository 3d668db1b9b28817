#pragma once
// What the lyrics views use of the player: the position and duration of the
// active player, its current track, seeking, and the position and duration
// streams. The program's is the playback controller's once it exists; a
// test installs its own. Main thread only.

#include <cstdint>
#include <functional>
#include <optional>

#include "contract/track.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

class LyricsPlayback {
 public:
  virtual ~LyricsPlayback() = default;
  // Seconds, truncated to whole milliseconds.
  virtual double positionSec() const = 0;
  virtual std::optional<double> durationSec() const = 0;
  virtual std::optional<core::Track> currentTrack() const = 0;
  virtual kit::Task<void> seekMs(std::int64_t ms) = 0;
  [[nodiscard]] virtual kit::Subscription onPosition(std::function<void(double)> fn) = 0;
  [[nodiscard]] virtual kit::Subscription onDuration(
      std::function<void(std::optional<double>)> fn) = 0;
};

// The installed one, else the playback controller's, else null.
LyricsPlayback* lyricsPlaybackOrNull();
void installLyricsPlayback(LyricsPlayback* playback);

// The player's duration in s when it is known, over `minWholeSeconds`
// whole seconds and the player's current track has `trackKey`.
std::optional<double> realLyricsDuration(const std::string& trackKey, int minWholeSeconds);

}  // namespace zevo::ui
