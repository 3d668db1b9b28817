#pragma once
// What the drawn shell tests show: a still current track in the player bar
// and two sidebar playlists.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/records.h"
#include "toolkit/async/task.h"
#include "ui/shell/frame/shell_playback.h"

namespace zevo::ui::shell_fixture {

// A current track, paused.
class StillPlayback : public ShellPlayback {
 public:
  bool playing() const override { return false; }
  kit::Task<void> play() override { co_return; }
  kit::Task<void> pause() override { co_return; }
  double volume() const override { return 1; }
  kit::Task<void> setVolume(double) override { co_return; }
  kit::Task<void> toggleMute() override { co_return; }
  Micros position() const override { return Micros(0); }
  std::optional<Micros> duration() const override { return std::nullopt; }
  std::optional<core::Track> currentTrack() const override { return std::nullopt; }
  kit::Task<void> seek(Micros) override { co_return; }
  kit::Task<void> playQueue(std::vector<core::Track>, int) override { co_return; }
  std::string title() const override { return "Northern Lights"; }
  std::string artist() const override { return "Aurora Quartet"; }
  std::optional<std::string> artworkUrl() const override { return std::nullopt; }
  kit::Subscription onChanged(std::function<void()>) override { return {}; }
};

// Plays what it is told and says so: records play, pause and the queues it
// is given, and set() changes the current track and state, telling its listener.
class ToldPlayback : public StillPlayback {
 public:
  std::optional<core::Track> current;
  bool isPlaying = false;
  std::vector<std::string> calls;
  std::function<void()> changed;
  bool playing() const override { return isPlaying; }
  kit::Task<void> play() override {
    calls.push_back("play");
    co_return;
  }
  kit::Task<void> pause() override {
    calls.push_back("pause");
    co_return;
  }
  std::optional<core::Track> currentTrack() const override { return current; }
  kit::Task<void> playQueue(std::vector<core::Track> tracks, int start) override {
    calls.push_back("queue " + std::to_string(tracks.size()) + " from " + std::to_string(start) +
                    " " + tracks[0].id);
    co_return;
  }
  kit::Subscription onChanged(std::function<void()> fn) override {
    changed = std::move(fn);
    return kit::Subscription([this] { changed = nullptr; });
  }
  void set(std::optional<core::Track> t, bool on) {
    current = std::move(t);
    isPlaying = on;
    if (changed) changed();
  }
};

inline kit::Task<std::vector<core::Playlist>> twoPlaylists() {
  std::vector<core::Playlist> lists(2);
  lists[0].id = "p1";
  lists[0].name = "Дорога домой";
  lists[1].id = "p2";
  lists[1].name = "Focus";
  co_return lists;
}

}  // namespace zevo::ui::shell_fixture
