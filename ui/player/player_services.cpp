/*
 * Every answer here finishes without awaiting anything: lookups come back empty, writes and
 * reports are dropped, keepForWave hands its input back, and trackFromLink alone fails. A subclass
 * can thus override just the calls it can serve. Two pieces pass things on instead: toast forwards
 * to its host, and listenSink holds one slot shared by the whole process.
 */
#include "ui/player/player_services.h"

#include <stdexcept>

namespace zevo::ui {

kit::Task<std::optional<std::string>> PlayerServices::getSetting(std::string) {
  co_return std::nullopt;
}
kit::Task<void> PlayerServices::setSetting(std::string, std::string) {
  co_return;
}
kit::Task<std::vector<Track>> PlayerServices::relatedTracks(Track) {
  co_return {};
}
kit::Task<std::vector<Track>> PlayerServices::fetchWave() {
  co_return {};
}
kit::Task<std::vector<Track>> PlayerServices::keepForWave(std::vector<Track> tracks) {
  co_return tracks;
}
kit::Task<std::vector<Track>> PlayerServices::importedTracks() {
  co_return {};
}
kit::Task<Track> PlayerServices::trackFromLink(Track) {
  throw std::runtime_error("track links are not available");
  // Not reached, but it makes this a coroutine, so the throw goes to the task's promise.
  co_return Track{};
}
kit::Task<std::optional<double>> PlayerServices::fetchGainDb(std::string) {
  co_return std::nullopt;
}
kit::Task<std::optional<double>> PlayerServices::prewarm(std::string) {
  co_return std::nullopt;
}
void PlayerServices::queueWaveFeedback(WaveFeedback) {}
kit::Task<void> PlayerServices::markNotInterested(std::string, std::string) {
  co_return;
}
void PlayerServices::recordListen(const Track&, double) {}

std::function<void(const Track&, double)>& listenSink() {
  static std::function<void(const Track&, double)> sink;
  return sink;
}
void PlayerServices::toast(const std::string& text) {
  if (toastHost) toastHost(text);
}

}  // namespace zevo::ui
