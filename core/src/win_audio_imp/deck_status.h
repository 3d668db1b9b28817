#pragma once
// What a deck shares outside the audio worker: the status snapshot that
// win_audio_poll copies, the playback parameters that the API stores before
// it tells the worker, and the per-deck load generations.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "contract/records.h"

namespace zevo::core::audio {

// A handle greater than 0 selects deck 1, every other handle deck 0.
inline int deck_index(int32_t handle) {
  return handle > 0 ? 1 : 0;
}

// One lock per deck; a writer changes a snapshot only while its generation
// is the deck's present load generation (except a load's first write).
class StatusBoard {
 public:
  PlayerStatus read(int deck) const {
    std::lock_guard lock(mu_[deck]);
    return status_[deck];
  }
  // Runs `f` on the deck's snapshot under its lock.
  template <class F>
  void update(int deck, F&& f) {
    std::lock_guard lock(mu_[deck]);
    f(status_[deck]);
  }

 private:
  mutable std::array<std::mutex, 2> mu_;
  std::array<PlayerStatus, 2> status_{};  // guarded by mu_[deck]
};

struct DeckParamValues {
  float volume = 1.0f;
  float speed = 1.0f;
  float low_db = 0, mid_db = 0, high_db = 0;
};

// Values outlive loads and stops: they belong to the deck, not the track.
class DeckParams {
 public:
  DeckParamValues read(int deck) const {
    std::lock_guard lock(mu_[deck]);
    return values_[deck];
  }
  template <class F>
  void update(int deck, F&& f) {
    std::lock_guard lock(mu_[deck]);
    f(values_[deck]);
  }

 private:
  mutable std::array<std::mutex, 2> mu_;
  std::array<DeckParamValues, 2> values_{};  // guarded by mu_[deck]
};

// Each load and each stop of a deck adds one; work that carries another
// generation than the present one is out of date.
struct LoadGenerations {
  std::array<std::atomic<uint64_t>, 2> value{};
  uint64_t next(int deck) { return value[deck].fetch_add(1) + 1; }
  uint64_t current(int deck) const { return value[deck].load(); }
};

}  // namespace zevo::core::audio
