#pragma once
// NativeAudioPlatform: hands out NativeAudioPlayer objects and shares the
// engine's two decks between them. A deck is stopped only when the last
// player using it goes. Main thread only.

#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ui/player/native_audio_player.h"

namespace zevo::ui {

class NativeAudioPlatform {
 public:
  explicit NativeAudioPlatform(AudioEngine& engine, PollIntervalFn interval = {})
      : engine_(engine), interval_(std::move(interval)) {}

  // A new player for `id`; one still registered under it is disposed first.
  kit::Task<std::shared_ptr<NativeAudioPlayer>> init(std::string id, AudioEffects effects);
  kit::Task<void> disposePlayer(const std::string& id);
  kit::Task<void> disposeAllPlayers();

  int takeDeck(const std::string& id);
  // Whether the deck is free now.
  bool releaseDeck(int handle, const std::string& id);
  AudioEngine& engine() { return engine_; }

 private:
  AudioEngine& engine_;
  PollIntervalFn interval_;
  std::map<std::string, std::shared_ptr<NativeAudioPlayer>> players_;
  std::array<std::set<std::string>, 2> slots_;
};

// The player front end's platform layer of the process. The start-up
// installs one before any player exists; a controller made on it keeps it
// alive, so a later install never pulls it from under a running player.
// Null until installed. Main thread only.
std::shared_ptr<NativeAudioPlatform> installedAudioPlatform();
void installAudioPlatform(std::shared_ptr<NativeAudioPlatform> platform);

}  // namespace zevo::ui
