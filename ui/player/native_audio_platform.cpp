/*
 * Keeps the process-wide platform and, inside it, the registry of players by id together with the
 * ids that occupy each deck. Creating a player claims a deck; disposing one gives it back and
 * learns from the remaining ids whether the deck may be stopped.
 */
#include "ui/player/native_audio_platform.h"

#include <algorithm>
#include <vector>

namespace zevo::ui {
namespace {
// Allocated once and never deleted, so no destructor runs for it at process exit.
std::shared_ptr<NativeAudioPlatform>& platformSlot() {
  static auto* slot = new std::shared_ptr<NativeAudioPlatform>();
  return *slot;
}
}  // namespace

std::shared_ptr<NativeAudioPlatform> installedAudioPlatform() {
  return platformSlot();
}

void installAudioPlatform(std::shared_ptr<NativeAudioPlatform> platform) {
  platformSlot() = std::move(platform);
}

int NativeAudioPlatform::takeDeck(const std::string& id) {
  // The first empty deck wins, and once both are taken deck 1 is shared: ids a, b, c get 0, 1, 1.
  for (int h = 0; h < 2; ++h)
    if (slots_[h].empty()) {
      slots_[h].insert(id);
      return h;
    }
  slots_[1].insert(id);
  return 1;
}

bool NativeAudioPlatform::releaseDeck(int handle, const std::string& id) {
  auto& slot = slots_[std::clamp(handle, 0, 1)];
  slot.erase(id);
  return slot.empty();
}

kit::Task<std::shared_ptr<NativeAudioPlayer>> NativeAudioPlatform::init(std::string id,
                                                                        AudioEffects effects) {
  if (auto it = players_.find(id); it != players_.end()) {
    auto old = it->second;
    // Unregistered before the await, so nobody can look up a player that is being disposed.
    players_.erase(it);
    const bool freed = releaseDeck(old->handle(), id);
    co_await old->dispose(freed);
  }
  const int handle = takeDeck(id);
  auto player = std::make_shared<NativeAudioPlayer>(id, handle, engine_, effects, interval_);
  players_[id] = player;
  co_return player;
}

kit::Task<void> NativeAudioPlatform::disposePlayer(const std::string& id) {
  auto it = players_.find(id);
  if (it == players_.end()) co_return;
  auto player = it->second;
  players_.erase(it);
  const bool freed = releaseDeck(player->handle(), id);
  co_await player->dispose(freed);
}

kit::Task<void> NativeAudioPlatform::disposeAllPlayers() {
  // These copies keep the players alive through the awaits after the registry is cleared.
  std::vector<std::shared_ptr<NativeAudioPlayer>> all;
  for (auto& [id, p] : players_) all.push_back(p);
  players_.clear();
  for (auto& s : slots_) s.clear();
  bool stopped[2] = {false, false};
  for (auto& p : all) {
    const int h = std::clamp(p->handle(), 0, 1);
    co_await p->dispose(!stopped[h]);
    stopped[h] = true;
  }
}

}  // namespace zevo::ui
