#pragma once
// A player for the library's page tests that records what a page asks it to
// play, and which lists it was handed to share. Main thread only.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/shell/frame/shell_playback.h"
#include "ui/shell/frame/tests/shell_fixture.h"

namespace zevo::ui::library_testing {

// Records what the pages ask the player to play.
class RecordingPlayback : public shell_fixture::StillPlayback {
 public:
  std::vector<std::pair<std::vector<core::Track>, int>> queues;
  int shuffled = 0;
  // The lists handed over to be shared rather than copied, in turn.
  std::vector<SharedTracks> shared;
  kit::Task<void> playQueue(std::vector<core::Track> tracks, int start) override {
    queues.emplace_back(std::move(tracks), start);
    co_return;
  }
  kit::Task<void> playQueueShuffled(std::vector<core::Track> tracks) override {
    ++shuffled;
    queues.emplace_back(std::move(tracks), 0);
    co_return;
  }
  kit::Task<void> playSharedQueue(SharedTracks tracks, int start) override {
    shared.push_back(tracks);
    return playQueue(*tracks, start);
  }
  kit::Task<void> playSharedQueueShuffled(SharedTracks tracks) override {
    shared.push_back(tracks);
    return playQueueShuffled(*tracks);
  }
  // Nothing is current.
  std::string title() const override { return ""; }
  std::string artist() const override { return ""; }
};

}  // namespace zevo::ui::library_testing
