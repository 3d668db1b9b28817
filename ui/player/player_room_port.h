#pragma once
// What the player controller needs of a listen-together room while one is
// attached: its own play, pause, seek and moves become room actions (sent
// without waiting, failures dropped), a new queue is published to the
// room, queued tracks go to the room instead of the local queue. The room
// session implements it; the controller never owns it. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

class PlayerRoomPort {
 public:
  virtual ~PlayerRoomPort() = default;
  // "play", "pause", "seek" (with a position) or "jump" (with an index in
  // the room's queue).
  virtual void sendControl(const std::string& action, std::optional<int> roomIndex,
                           std::optional<long long> positionMs) = 0;
  // The item at `localIndex` (absolute, in the local queue) ended by itself.
  virtual void sendAdvance(int localIndex) = 0;
  // The room's index of a local absolute index: tracks that did not resolve
  // are missing locally, so the two can differ.
  virtual int roomIndexOf(int localIndex) const = 0;
  // Publishes a new local queue as the room's.
  virtual void publishQueue(const std::vector<core::Track>& tracks, int index) = 0;
  // Sends the tracks (none local) to the room at "next", "after_next" or
  // "end" and applies the answer; failures are dropped.
  virtual kit::Task<void> addTracks(std::vector<core::Track> tracks, std::string position) = 0;
  // While true the controller reports no natural advance.
  virtual bool recentlyCorrected() const = 0;
};

}  // namespace zevo::ui
