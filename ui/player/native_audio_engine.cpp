/*
 * Forwards each deck operation to the matching call of the native core, with the deck handle and
 * values passed through unchanged. No state is kept and nothing is caught here, so a failing core
 * call is left to the awaiting caller. Only the output device is translated on its way.
 */
#include "ui/base/native/core_api.h"
#include "ui/player/audio_engine.h"

namespace zevo::ui {

// The default entry becomes "no device"; any other string, even an empty one, goes on verbatim.
std::optional<std::string> coreAudioDevice(std::string_view entry) {
  if (entry == kDefaultAudioDeviceKey) return std::nullopt;
  return std::string(entry);
}

kit::Task<void> NativeAudioEngine::selectOutputDevice(std::string entry) {
  co_await native::winAudioSetDevice(coreAudioDevice(entry));
}

// `startSec` and the answer are both in seconds; the player converts from and to Micros around
// this call.
kit::Task<double> NativeAudioEngine::load(int h, std::string location, double startSec) {
  co_return co_await native::winAudioLoad(h, std::move(location), startSec);
}
kit::Task<void> NativeAudioEngine::play(int h) {
  co_await native::winAudioPlay(h);
}
kit::Task<void> NativeAudioEngine::pause(int h) {
  co_await native::winAudioPause(h);
}
kit::Task<void> NativeAudioEngine::seek(int h, double s) {
  co_await native::winAudioSeek(h, s);
}
kit::Task<void> NativeAudioEngine::stop(int h) {
  co_await native::winAudioStop(h);
}
kit::Task<void> NativeAudioEngine::setVolume(int h, double v) {
  co_await native::winAudioSetVolume(h, v);
}
kit::Task<void> NativeAudioEngine::setSpeed(int h, double s) {
  co_await native::winAudioSetSpeed(h, s);
}
kit::Task<void> NativeAudioEngine::setEq(int h, double l, double m, double hi) {
  co_await native::winAudioSetEq(h, l, m, hi);
}
kit::Task<EngineStatus> NativeAudioEngine::poll(int h) {
  co_return co_await native::winAudioPoll(h);
}

}  // namespace zevo::ui
