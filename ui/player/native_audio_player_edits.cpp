// NativeAudioPlayer: volume, speed, loop and shuffle modes, source-list
// edits and the two audio effects.
#include <algorithm>
#include <cmath>

#include "ui/player/native_audio_player.h"

namespace zevo::ui {
namespace {

// Rethrows the stored exception, since its type can be recovered only inside a catch block;
// anything not derived from std::exception gets a fixed text.
std::string failure_text(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown failure";
  }
}

kit::Duration now() {
  return kit::clock().now();
}

}  // namespace

kit::Task<void> NativeAudioPlayer::setVolume(double v) {
  volume_ = std::clamp(std::isfinite(v) ? v : 1.0, 0.0, 1.0);
  co_await applyVolume();
}

// The clock anchor moves first: time played so far is settled into position_ while speed_ still
// has its old value. Changing speed_ earlier would let the prediction count past time at the new
// rate.
kit::Task<void> NativeAudioPlayer::setSpeed(double s) {
  if (state_ == ProcessingState::ready) {
    position_ = predictedPosition();
    updateTime_ = now();
  }
  speed_ = std::clamp(std::isfinite(s) ? s : 1.0, 0.25, 4.0);
  co_await applySpeed();
}

void NativeAudioPlayer::setLoopMode(RepeatMode m) {
  if (loopMode_ == m) return;
  loopMode_ = m;
  if (!disposed_) loopStream_.add(m);
}

void NativeAudioPlayer::setShuffleOrder(std::vector<int> order, bool shuffleAll) {
  shuffleOrder_ = std::move(order);
  shuffleAll_ = shuffleAll;
}

// Inserting at or before the current index shifts that index so it stays on the same track: with
// current 2, three tracks inserted at 2 make it 5. Tracks added behind the current one leave the
// index alone and emit no event. With no current index, the first source becomes current.
kit::Task<void> NativeAudioPlayer::insertSources(int index, std::vector<Track> s) {
  if (disposed_ || s.empty()) co_return;
  const int count = static_cast<int>(sources_.size());
  const int at = std::clamp(index, 0, count);
  const int added = static_cast<int>(s.size());
  sources_.insert(sources_.begin() + at, std::make_move_iterator(s.begin()),
                  std::make_move_iterator(s.end()));
  // The stored order holds positions in the old list, so it is dropped with the edit.
  shuffleOrder_.clear();
  if (!currentIndex_) {
    currentIndex_ = 0;
  } else if (*currentIndex_ < at) {
    co_return;
  } else {
    *currentIndex_ += added;
  }
  emitEvent();
}

kit::Task<void> NativeAudioPlayer::addSources(std::vector<Track> s) {
  co_await insertSources(static_cast<int>(sources_.size()), std::move(s));
}

kit::Task<void> NativeAudioPlayer::removeSources(int start, int end) {
  if (disposed_) co_return;
  const int count = static_cast<int>(sources_.size());
  start = std::clamp(start, 0, count);
  end = std::clamp(end, start, count);
  if (start == end) co_return;
  sources_.erase(sources_.begin() + start, sources_.begin() + end);
  shuffleOrder_.clear();
  if (!currentIndex_) co_return;
  const int remaining = static_cast<int>(sources_.size());
  if (remaining > 0 && *currentIndex_ >= start && *currentIndex_ < end) {
    // The current track is among those removed. Playback reopens at the removal point: dropping
    // [3, 5) of 6 with current 4 gives index 3, formerly item 5; dropping the tail falls back to
    // the new last item.
    const int64_t g = ++generation_;
    currentIndex_ = std::clamp(start, 0, remaining - 1);
    position_ = Micros{0};
    duration_.reset();
    state_ = ProcessingState::buffering;
    emitEvent();
    try {
      co_await openAt(*currentIndex_, g, Micros(0));
    } catch (const PlatformError&) {
    } catch (...) {
      // Reported just for the newest open; a changed generation_ means a later operation now owns
      // the state.
      if (!disposed_ && g == generation_) emitEvent(1, failure_text(std::current_exception()));
    }
  } else if (remaining > 0 && *currentIndex_ >= end) {
    *currentIndex_ -= end - start;
    emitEvent();
  } else if (remaining == 0) {
    ++generation_;
    stopPolling();
    currentIndex_.reset();
    position_ = Micros{0};
    duration_.reset();
    state_ = ProcessingState::idle;
    // Kept because playing_ is cleared before the await, while listeners are told after the engine
    // stop has been tried.
    const bool was = playing_;
    playing_ = false;
    if (engineTouched_) {
      try {
        co_await engine_.stop(handle_);
      } catch (...) {
      }
    }
    if (was) emitPlaying(false);
    emitEvent();
  }
}

kit::Task<void> NativeAudioPlayer::setEffectEnabled(AudioEffectType type, bool enabled) {
  if (type == AudioEffectType::equalizer) {
    if (eqEnabled_ == enabled) co_return;
    eqEnabled_ = enabled;
    co_await applyEqualizer();
  } else {
    if (enhancerEnabled_ == enabled) co_return;
    enhancerEnabled_ = enabled;
    co_await applyVolume();
  }
}

kit::Task<void> NativeAudioPlayer::setEnhancerGain(double db) {
  enhancerGainDb_ = db;
  if (enhancerEnabled_) co_await applyVolume();
}

EqualizerParameters NativeAudioPlayer::equalizerParameters() const {
  EqualizerParameters p;
  p.bands = {{0, 80, 250, 100, eqGains_[0]},
             {1, 500, 2000, 1000, eqGains_[1]},
             {2, 4000, 12000, 8000, eqGains_[2]}};
  return p;
}

// Unknown bands are ignored, a non-finite gain becomes 0, and the rest is held to 12 dB either
// way. The gain is stored before the band is announced, so a listener calling
// equalizerParameters() reads the new value.
kit::Task<void> NativeAudioPlayer::setBandGain(int band, double db) {
  if (band < 0 || band > 2) co_return;
  eqGains_[band] = std::clamp(std::isfinite(db) ? db : 0.0, -12.0, 12.0);
  if (!disposed_) bandStream_.add(band);
  co_await applyEqualizer();
}

}  // namespace zevo::ui
