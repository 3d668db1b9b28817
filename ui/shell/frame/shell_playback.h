#pragma once
// What the main shell uses of the playback controller: its keyboard
// shortcuts, the player-bar slot and the background's artwork. Main thread
// only.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

class ShellPlayback {
 public:
  using Micros = std::chrono::microseconds;
  virtual ~ShellPlayback() = default;

  // The active player's playing flag.
  virtual bool playing() const = 0;
  virtual kit::Task<void> play() = 0;
  virtual kit::Task<void> pause() = 0;
  // 0..1.
  virtual double volume() const = 0;
  virtual kit::Task<void> setVolume(double v) = 0;
  virtual kit::Task<void> toggleMute() = 0;
  virtual Micros position() const = 0;
  // The player's duration; none while it knows none.
  virtual std::optional<Micros> duration() const = 0;
  virtual std::optional<core::Track> currentTrack() const = 0;
  virtual kit::Task<void> seek(Micros position) = 0;
  virtual kit::Task<void> playQueue(std::vector<core::Track> tracks, int startIndex) = 0;
  // The whole list from its first track with shuffle on.
  virtual kit::Task<void> playQueueShuffled(std::vector<core::Track> tracks) {
    return playQueue(std::move(tracks), 0);
  }
  // The two above over a list the caller keeps (not null): the queue shares
  // its records instead of copying a long list.
  using SharedTracks = std::shared_ptr<const std::vector<core::Track>>;
  virtual kit::Task<void> playSharedQueue(SharedTracks tracks, int startIndex) {
    return playQueue(*tracks, startIndex);
  }
  virtual kit::Task<void> playSharedQueueShuffled(SharedTracks tracks) {
    return playQueueShuffled(*tracks);
  }
  // The media item's title and artist (empty when nothing is current).
  virtual std::string title() const = 0;
  virtual std::string artist() const = 0;
  // The media item's artwork, else the current track's; none when neither.
  virtual std::optional<std::string> artworkUrl() const = 0;
  // Runs `fn` on each change of the current item or the playing flag.
  [[nodiscard]] virtual kit::Subscription onChanged(std::function<void()> fn) = 0;
};

// The process's playback controller once it exists, else null; never fails.
// A test may install its own (null puts the controller's back).
ShellPlayback* playerControllerOrNull();
void installShellPlayback(ShellPlayback* playback);

}  // namespace zevo::ui
