#pragma once
// What a deck shares outside the audio worker: the status snapshot that
// win_audio_poll copies, the playback parameters that the API stores before
// it tells the worker, and the per-deck load generations.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

#include "contract/records.h"
#include "core/src/api/call_order.h"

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

// A deck's generation is the call order of its latest load or stop (see
// api::call_order): work that carries another generation than the present
// one is out of date. Two loads dispatched one after the other may start in
// either order on the bridge's threads; the later-dispatched one wins.
struct LoadGenerations {
  std::array<std::atomic<uint64_t>, 2> value{};
  // Makes `order` the deck's generation unless a later one already is;
  // false when the work of that order is out of date before it starts.
  bool claim(int deck, uint64_t order) {
    uint64_t now = value[deck].load();
    while (now < order)
      if (value[deck].compare_exchange_weak(now, order)) return true;
    return false;
  }
  // A generation later than any so far: all present work goes out of date.
  uint64_t next(int deck) {
    const uint64_t order = api::take_call_order();
    claim(deck, order);
    return order;
  }
  uint64_t current(int deck) const { return value[deck].load(); }
};

}  // namespace zevo::core::audio
