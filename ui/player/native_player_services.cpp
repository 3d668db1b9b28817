/*
 * Forwards player requests to the native core calls, passing arguments through and returning the
 * awaited result. Wave requests instead go through the hooks in one shared NativeWaveLink, and
 * fall back to a neutral result while a hook is empty.
 */
#include "ui/base/native/core_api.h"
#include "ui/player/player_services.h"

namespace zevo::ui {

kit::Task<std::optional<std::string>> NativePlayerServices::getSetting(std::string key) {
  co_return co_await native::getSetting(std::move(key));
}
kit::Task<void> NativePlayerServices::setSetting(std::string key, std::string value) {
  co_await native::setSetting(std::move(key), std::move(value));
}
kit::Task<std::vector<Track>> NativePlayerServices::relatedTracks(Track t) {
  co_return co_await native::relatedTracks(t.source, t.id);
}
kit::Task<std::vector<Track>> NativePlayerServices::importedTracks() {
  co_return co_await native::importedTracks();
}
kit::Task<Track> NativePlayerServices::trackFromLink(Track r) {
  co_return co_await native::trackFromLink(r.source, r.id, r.title, r.artist, r.artwork);
}
// Calls the optional sink directly, then records in the background, where a failure is dropped.
// The lambda takes its data as parameters because the coroutine can outlive the temporary lambda,
// so captures would dangle.
void NativePlayerServices::recordListen(const Track& track, double seconds) {
  if (auto& sink = listenSink()) sink(track, seconds);
  kit::spawn([](std::string artist, double s) -> kit::Task<void> {
    try {
      co_await native::recordListen(std::move(artist), s);
    } catch (...) {
    }
  }(track.artist, seconds));
}

kit::Task<void> NativePlayerServices::markNotInterested(std::string source, std::string id) {
  co_await native::markNotInterested(std::move(source), std::move(id));
}

// One instance, built on first use and returned by reference, so hooks set through it are seen by
// the wave methods below.
NativeWaveLink& nativeWaveLink() {
  static NativeWaveLink link;
  return link;
}

kit::Task<std::vector<Track>> NativePlayerServices::fetchWave() {
  if (!nativeWaveLink().fetchWave) co_return std::vector<Track>{};
  co_return co_await nativeWaveLink().fetchWave();
}

kit::Task<std::vector<Track>> NativePlayerServices::keepForWave(std::vector<Track> tracks) {
  // With no hook the tracks pass through unfiltered.
  if (!nativeWaveLink().keepForWave) co_return tracks;
  co_return co_await nativeWaveLink().keepForWave(std::move(tracks));
}

void NativePlayerServices::queueWaveFeedback(WaveFeedback feedback) {
  if (nativeWaveLink().queueFeedback) nativeWaveLink().queueFeedback(std::move(feedback));
}

}  // namespace zevo::ui
