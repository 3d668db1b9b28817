#pragma once
// The native audio engine as the player front end sees it: two decks (handles
// 0 and 1) driven by asynchronous calls. The real one goes through the native
// binding (NativeAudioEngine); tests script a fake. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "contract/records.h"
#include "toolkit/async/task.h"

namespace zevo::ui {

using EngineStatus = core::PlayerStatus;

class AudioEngine {
 public:
  virtual ~AudioEngine() = default;
  // Opens `location` (a file path or a stream URL) at `startSec`; the
  // duration in seconds. Failures throw.
  virtual kit::Task<double> load(int handle, std::string location, double startSec) = 0;
  virtual kit::Task<void> play(int handle) = 0;
  virtual kit::Task<void> pause(int handle) = 0;
  virtual kit::Task<void> seek(int handle, double seconds) = 0;
  virtual kit::Task<void> stop(int handle) = 0;
  virtual kit::Task<void> setVolume(int handle, double volume) = 0;
  virtual kit::Task<void> setSpeed(int handle, double speed) = 0;
  virtual kit::Task<void> setEq(int handle, double low, double mid, double high) = 0;
  virtual kit::Task<EngineStatus> poll(int handle) = 0;
};

// The output device picker's entry for the system's default output.
inline constexpr std::string_view kDefaultAudioDeviceKey = "__zevo_default_audio_device__";
// The device name handed to the core for a picker entry: none (the system
// default) for the default entry, else the entry itself.
std::optional<std::string> coreAudioDevice(std::string_view entry);

// Over ui/base/native: winAudioLoad, winAudioPlay, ... of libzevo_core.so.
class NativeAudioEngine final : public AudioEngine {
 public:
  // Switches both decks to the output of a picker entry; the core's device
  // error throws.
  kit::Task<void> selectOutputDevice(std::string entry);

  kit::Task<double> load(int handle, std::string location, double startSec) override;
  kit::Task<void> play(int handle) override;
  kit::Task<void> pause(int handle) override;
  kit::Task<void> seek(int handle, double seconds) override;
  kit::Task<void> stop(int handle) override;
  kit::Task<void> setVolume(int handle, double volume) override;
  kit::Task<void> setSpeed(int handle, double speed) override;
  kit::Task<void> setEq(int handle, double low, double mid, double high) override;
  kit::Task<EngineStatus> poll(int handle) override;
};

}  // namespace zevo::ui
