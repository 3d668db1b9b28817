/*
 * Drives one engine deck through a list of sources and turns its polled status into events.
 * Loading, jumping to another source and advancing at the end all go through openAt, which loads
 * the deck and starts it if the playing flag is set by then. The poll timer corrects position,
 * duration and state, and hands the end of a source to onCompleted. Changes are published through
 * emitEvent, which also feeds the derived streams and the position ticker. Since any await can let
 * another call in, the code after one compares its remembered generation before it touches shared
 * state.
 */
#include "ui/player/native_audio_player.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

namespace zevo::ui {
namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;

kit::Duration now() {
  return kit::clock().now();
}
double seconds(Micros m) {
  return static_cast<double>(m.count()) / 1'000'000.0;
}
// After a toggle the deck may still report the old playing flag; for this long pollEngine does not
// adopt a differing one.
constexpr kit::Duration kToggleGrace = milliseconds(450);
// A polled position within 350 ms of the predicted one causes no event by itself.
constexpr Micros kDrift{350'000};

std::string failure_text(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace

const char* processingStateName(ProcessingState s) {
  switch (s) {
    case ProcessingState::loading:
      return "loading";
    case ProcessingState::buffering:
      return "buffering";
    case ProcessingState::ready:
      return "ready";
    case ProcessingState::completed:
      return "completed";
    default:
      return "idle";
  }
}

NativeAudioPlayer::NativeAudioPlayer(std::string id, int handle, AudioEngine& engine,
                                     AudioEffects effects, PollIntervalFn interval)
    : id_(std::move(id)),
      handle_(handle),
      engine_(engine),
      interval_(std::move(interval)),
      updateTime_(now()) {
  eqEnabled_ = effects.eqEnabled;
  enhancerEnabled_ = effects.enhancerEnabled;
  enhancerGainDb_ = effects.enhancerGainDb;
  // The constructor makes no engine call; a non-zero enhancer gain is only marked here and applied
  // by openAt after the first load.
  volumePending_ = enhancerEnabled_ && !(enhancerGainDb_ == 0);
}

NativeAudioPlayer::~NativeAudioPlayer() {
  // Both timers' callbacks capture `this`, so they must not outlive the object.
  disposed_ = true;
  pollTimer_.cancel();
  ticker_.cancel();
}

void NativeAudioPlayer::spawn(kit::Task<void> t) {
  scope_.spawn(std::move(t));
}

// Rounds to whole milliseconds, so 2.0004 s becomes 2,000,000 µs and tiny differences between
// polls do not read as a new duration. Zero, negative and non-finite values mean "unknown".
std::optional<Micros> NativeAudioPlayer::durationFromSeconds(double s) {
  if (!std::isfinite(s) || s <= 0) return std::nullopt;
  return Micros(std::max<int64_t>(0, std::llround(s * 1000.0)) * 1000);
}

std::string NativeAudioPlayer::engineLocation(const std::string& uri) {
  if (uri.rfind("file:", 0) == 0) {
    // A file URI that GLib cannot convert falls through and is handed to the engine as it is. The
    // converted path is GLib's memory, hence the copy and g_free.
    if (gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr)) {
      std::string p = path;
      g_free(path);
      return p;
    }
  }
  return uri;
}

// `position_` is the position at `updateTime_`; time since then is scaled by the speed. From 10 s,
// 2 s later at speed 1.5, this gives 13 s, capped at a known duration. When not playing or not
// ready, the stored position stands.
Micros NativeAudioPlayer::predictedPosition() const {
  if (!(playing_ && state_ == ProcessingState::ready)) return position_;
  const double elapsed_us =
      duration_cast<std::chrono::duration<double, std::micro>>(now() - updateTime_).count();
  Micros p = position_ + Micros(std::llround(elapsed_us * speed_));
  if (duration_) p = std::min(p, *duration_);
  return p;
}

std::optional<int> NativeAudioPlayer::nextIndex() const {
  if (sources_.empty() || !currentIndex_) return std::nullopt;
  if (loopMode_ == RepeatMode::one) return currentIndex_;
  const int n = static_cast<int>(sources_.size());
  // The shuffle order counts only while it has one entry per source; otherwise list order applies.
  // With order {2, 0, 1}, index 0 is followed by 1, and 1 by 2 under repeat-all or by nothing
  // without it.
  if (shuffleAll_ && static_cast<int>(shuffleOrder_.size()) == n) {
    auto it = std::find(shuffleOrder_.begin(), shuffleOrder_.end(), *currentIndex_);
    if (it != shuffleOrder_.end() && std::next(it) != shuffleOrder_.end()) return *std::next(it);
    if (loopMode_ == RepeatMode::all) return shuffleOrder_.front();
    return std::nullopt;
  }
  if (*currentIndex_ + 1 < n) return *currentIndex_ + 1;
  if (loopMode_ == RepeatMode::all) return 0;
  return std::nullopt;
}

std::optional<int> NativeAudioPlayer::previousIndex() const {
  if (sources_.empty() || !currentIndex_) return std::nullopt;
  if (loopMode_ == RepeatMode::one) return currentIndex_;
  if (*currentIndex_ >= 1) return *currentIndex_ - 1;
  // Index 0 wraps to the last source, so 4 in a list of five.
  if (loopMode_ == RepeatMode::all) return static_cast<int>(sources_.size()) - 1;
  return std::nullopt;
}

void NativeAudioPlayer::emitEvent(std::optional<int> code, std::string message) {
  if (disposed_) return;
  updateTime_ = now();
  PlaybackEvent e;
  e.state = state_;
  e.updateTime = updateTime_;
  e.position = position_;
  // Not a measured value: the whole source counts as buffered once its duration is known, and
  // until then just the part up to the position.
  e.buffered = duration_ ? *duration_ : position_;
  e.duration = duration_;
  e.currentIndex = currentIndex_;
  e.errorCode = code;
  e.errorMessage = message;
  // Stored before any stream is fed, so a listener that reads lastEvent() finds this event there.
  lastEvent_ = e;
  events_.add(e);
  // The derived streams of the front end.
  if (e.currentIndex != lastIndex_) {
    // The index, duration and state streams fire only on a change against the last value sent,
    // whereas the position goes out with every event.
    lastIndex_ = e.currentIndex;
    indexStream_.add(e.currentIndex);
  }
  if (e.duration != lastDuration_) {
    lastDuration_ = e.duration;
    durationStream_.add(e.duration);
  }
  if (e.state != lastState_) {
    lastState_ = e.state;
    stateStream_.add(e.state);
  }
  if (code) errorStream_.add(message);
  positionStream_.add(position_);
  updateTicker();
}

void NativeAudioPlayer::emitPlaying(bool p) {
  if (disposed_) return;
  playingStream_.add(p);
  updateTicker();
}

// Position ticks for the controller (listen accounting, crossfade trigger).
void NativeAudioPlayer::updateTicker() {
  // The ticker is wanted under the same conditions in which predictedPosition advances. A running
  // one is left alone, so frequent events do not keep restarting its 200 ms period.
  const bool want = !disposed_ && playing_ && state_ == ProcessingState::ready;
  if (want && !ticker_.active()) {
    ticker_ = kit::Timer::periodic(milliseconds(200), [this](int64_t) {
      if (!disposed_) positionStream_.add(predictedPosition());
    });
  } else if (!want && ticker_.active()) {
    ticker_.cancel();
  }
}

void NativeAudioPlayer::schedulePoll() {
  if (disposed_) return;
  kit::Duration period = interval_ ? interval_() : milliseconds(200);
  // Keeping a timer that already has the right period matters: restarting it on every call would
  // push the next poll back each time.
  if (pollTimer_.active() && pollPeriod_ == period) return;
  pollTimer_.cancel();
  pollPeriod_ = period;
  pollTimer_ = kit::Timer::periodic(period, [this](int64_t) { spawn(pollEngine()); });
}

void NativeAudioPlayer::stopPolling() {
  pollTimer_.cancel();
  pollPeriod_.reset();
}

kit::Task<void> NativeAudioPlayer::applyVolume() {
  if (disposed_) co_return;
  volumePending_ = false;
  // Decibels to a linear factor: 6 dB is about 1.995, so volume 0.5 is sent as about 1.0, while
  // volume 1.0 is cut to the 1.5 limit.
  const double factor = enhancerEnabled_ ? std::pow(10.0, enhancerGainDb_ / 20.0) : 1.0;
  engineTouched_ = true;
  try {
    co_await engine_.setVolume(handle_, std::clamp(volume_ * factor, 0.0, 1.5));
  } catch (...) {
  }
}

kit::Task<void> NativeAudioPlayer::applySpeed() {
  if (disposed_) co_return;
  engineTouched_ = true;
  try {
    co_await engine_.setSpeed(handle_, speed_);
  } catch (...) {
  }
}

kit::Task<void> NativeAudioPlayer::applyEqualizer() {
  if (disposed_) co_return;
  engineTouched_ = true;
  try {
    // Switching the equalizer off sends flat gains but leaves `eqGains_` as they are, ready for
    // switching it on again.
    if (eqEnabled_)
      co_await engine_.setEq(handle_, eqGains_[0], eqGains_[1], eqGains_[2]);
    else
      co_await engine_.setEq(handle_, 0, 0, 0);
  } catch (...) {
  }
}

// Answers none if the request is already outdated or the index is out of range before loading. If
// it is superseded during the load, it throws "abort" instead. Engine failures pass through to the
// caller, which decides how to report them.
kit::Task<std::optional<Micros>> NativeAudioPlayer::openAt(int index, int64_t g, Micros start) {
  if (disposed_ || g != generation_ || !inRange(index)) co_return std::nullopt;
  if (start < Micros{0}) start = Micros{0};
  engineTouched_ = true;
  // While this equals the current generation, play() only sets the flag and leaves the start to
  // this function.
  opening_ = g;
  double d = 0;
  try {
    d = co_await engine_.load(handle_, engineLocation(sources_[index].url), seconds(start));
  } catch (...) {
    // A newer open may have put its own generation here by now, and that one must stay.
    if (opening_ == g) opening_.reset();
    throw;
  }
  if (opening_ == g) opening_.reset();
  // Done before the start below, so the source does not begin at the wrong loudness.
  if (!disposed_ && g == generation_ && volumePending_) co_await applyVolume();
  if (!disposed_ && g == generation_) {
    duration_ = durationFromSeconds(d);
    position_ = start;
    // Lets the end of this source be reported even if an earlier end was already recorded for the
    // same generation, as when repeat-one reopens it.
    completedGeneration_ = -1;
    lastError_.reset();
    state_ = ProcessingState::ready;
    // Whether to play is decided now: a play asked for while the engine
    // loaded counts as much as one made before.
    if (playing_) {
      // Loading may have outlasted the grace period that play() began, so it starts anew with the
      // actual start of the deck.
      lastToggleAt_ = now();
      co_await engine_.play(handle_);
    }
  }
  if (!disposed_ && g == generation_) {
    emitEvent();
    if (playing_ || state_ == ProcessingState::loading || state_ == ProcessingState::buffering)
      schedulePoll();
    co_return duration_;
  }
  throw PlatformError("abort", "Loading interrupted");
}

kit::Task<std::optional<Micros>> NativeAudioPlayer::load(std::vector<Track> sources,
                                                         std::optional<Micros> initialPosition,
                                                         std::optional<int> initialIndex) {
  // From here on, older opens, seeks and polls still awaiting the engine find their generation
  // outdated.
  const int64_t g = ++generation_;
  sources_ = std::move(sources);
  // The old order refers to the previous list; nextIndex follows list order until a new one is
  // set.
  shuffleOrder_.clear();
  if (sources_.empty()) {
    stopPolling();
    currentIndex_.reset();
    position_ = Micros{0};
    duration_.reset();
    state_ = ProcessingState::idle;
    // A deck this player never used needs no stop.
    if (engineTouched_) {
      try {
        co_await engine_.stop(handle_);
      } catch (...) {
      }
    }
    emitEvent();
    co_return std::nullopt;
  }
  // An index outside the list is pulled in rather than refused: 9 with three sources opens 2.
  currentIndex_ = std::clamp(initialIndex.value_or(0), 0, static_cast<int>(sources_.size()) - 1);
  position_ = initialPosition.value_or(Micros{0});
  duration_.reset();
  state_ = ProcessingState::loading;
  emitEvent();
  std::exception_ptr failure;
  try {
    co_return co_await openAt(*currentIndex_, g, position_);
  } catch (const PlatformError&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // The failure of a superseded load is answered as "abort" and leaves the state alone, since it
  // now belongs to the newer call.
  if (disposed_ || g != generation_) throw PlatformError("abort", "Loading interrupted");
  state_ = ProcessingState::idle;
  const std::string text = failure_text(failure);
  // Listeners of the streams learn of the failure here, the awaiting caller through the exception
  // below.
  emitEvent(1, text);
  throw PlatformError("load_error", text, currentIndex_);
}

kit::Task<void> NativeAudioPlayer::play() {
  if (disposed_) co_return;
  const bool was = playing_;
  playing_ = true;
  lastToggleAt_ = now();
  if (!was) emitPlaying(true);
  // The deck has nothing to play until the source being opened is loaded;
  // that load starts it (openAt).
  if (opening_ == generation_) co_return;
  if ((state_ == ProcessingState::completed || state_ == ProcessingState::idle) &&
      inRange(currentIndex_)) {
    // A finished queue restarts its current source; a stopped one reopens it
    // where it was.
    const Micros start = state_ == ProcessingState::completed ? Micros{0} : position_;
    // A poll of the finished or stopped source that is still in flight is discarded this way.
    const int64_t g = ++generation_;
    try {
      co_await openAt(*currentIndex_, g, start);
    } catch (...) {
      emitEvent(1, failure_text(std::current_exception()));
    }
    co_return;
  }
  if (state_ == ProcessingState::ready || state_ == ProcessingState::buffering) {
    if (inRange(currentIndex_)) {
      engineTouched_ = true;
      try {
        co_await engine_.play(handle_);
      } catch (...) {
        emitEvent(1, failure_text(std::current_exception()));
      }
    }
    emitEvent();
    if (inRange(currentIndex_))
      schedulePoll();
    else
      stopPolling();
  }
}

kit::Task<void> NativeAudioPlayer::pause() {
  if (disposed_) co_return;
  const bool was = playing_;
  const bool active = state_ == ProcessingState::ready || state_ == ProcessingState::buffering;
  // Must come before `playing_` is cleared, because predictedPosition stops advancing the moment
  // it is false.
  if (active) position_ = predictedPosition();
  playing_ = false;
  lastToggleAt_ = now();
  stopPolling();
  // During a load only the flag changes; openAt reads it once the deck is loaded and then does not
  // start it.
  if (active) {
    engineTouched_ = true;
    try {
      co_await engine_.pause(handle_);
    } catch (...) {
    }
    emitEvent();
  }
  if (was) emitPlaying(false);
}

kit::Task<void> NativeAudioPlayer::stop() {
  if (disposed_) co_return;
  const bool was = playing_;
  // The position reached is kept for a later play(), and has to be computed while the flag and
  // state still say playing.
  if (state_ == ProcessingState::ready || state_ == ProcessingState::buffering)
    position_ = predictedPosition();
  // A load in flight ends with "abort" instead of bringing the player back to ready.
  ++generation_;
  playing_ = false;
  stopPolling();
  if (engineTouched_) {
    try {
      co_await engine_.stop(handle_);
    } catch (...) {
    }
  }
  if (disposed_) co_return;
  state_ = ProcessingState::idle;
  emitEvent();
  if (was) emitPlaying(false);
}

kit::Task<void> NativeAudioPlayer::seek(Micros p, std::optional<int> i) {
  if (disposed_ || sources_.empty()) co_return;
  if (!i || i == currentIndex_) {
    if (!inRange(currentIndex_)) co_return;
    if (p < Micros{0}) p = Micros{0};
    if (duration_ && p > *duration_) p = *duration_;
    const bool wasCompleted = state_ == ProcessingState::completed;
    // A seek inside the current source does not raise the generation, so it cancels nothing; it
    // only gives up if something else does.
    const int64_t g = generation_;
    if (state_ == ProcessingState::idle) {
      // Stopped: the next open starts here.
      position_ = p;
      emitEvent();
      co_return;
    }
    engineTouched_ = true;
    co_await engine_.seek(handle_, seconds(p));
    if (disposed_ || g != generation_) co_return;
    // A deck that ran to its end may still report "ended" after the seek. The poll finds out, and
    // in that case the source is opened again at the wanted position.
    if (wasCompleted) {
      EngineStatus st = co_await engine_.poll(handle_);
      if (disposed_ || g != generation_) co_return;
      if (st.ended) {
        const int64_t g2 = ++generation_;
        try {
          co_await openAt(*currentIndex_, g2, p);
        } catch (const PlatformError&) {
        }
        co_return;
      }
    }
    // Written only after the engine took the seek, so a failed seek leaves the old position
    // standing.
    position_ = p;
    state_ = ProcessingState::ready;
    completedGeneration_ = -1;
    emitEvent();
    if (playing_) schedulePoll();
    co_return;
  }
  if (!inRange(i)) co_return;
  const int64_t g = ++generation_;
  currentIndex_ = i;
  position_ = p;
  // The old duration belongs to another source and would cap the new position wrongly. The event
  // below announces the new index before the load begins.
  duration_.reset();
  state_ = ProcessingState::buffering;
  emitEvent();
  try {
    co_await openAt(*i, g, p);
  } catch (const PlatformError&) {
  } catch (...) {
    if (!disposed_ && g == generation_) {
      state_ = ProcessingState::ready;
      emitEvent(1, failure_text(std::current_exception()));
    }
  }
}

kit::Task<void> NativeAudioPlayer::seekToNext() {
  if (auto n = nextIndex()) co_await seek(Micros(0), *n);
}

kit::Task<void> NativeAudioPlayer::seekToPrevious() {
  if (auto n = previousIndex()) co_await seek(Micros(0), *n);
}

kit::Task<void> NativeAudioPlayer::dispose(bool stopEngine) {
  if (disposed_) co_return;
  // Set before the first await, so coroutines resuming meanwhile see it and leave. `stopEngine` is
  // false while another player still uses the deck.
  disposed_ = true;
  ++generation_;
  stopPolling();
  ticker_.cancel();
  const bool touched = engineTouched_;
  events_.close();
  playingStream_.close();
  if (stopEngine && touched) {
    try {
      co_await engine_.stop(handle_);
    } catch (...) {
    }
  }
}

// `g` is the generation the ended status was polled for; if a load, seek or stop came in between,
// the end no longer matters.
kit::Task<void> NativeAudioPlayer::onCompleted(int64_t g) {
  if (disposed_ || g != generation_ || !currentIndex_) co_return;
  if (loopMode_ == RepeatMode::one && inRange(currentIndex_)) {
    playing_ = true;
    lastToggleAt_ = now();
    try {
      // Repeat-one rewinds the loaded deck instead of loading again. Only if the deck still
      // reports "ended" afterwards is the source reopened.
      co_await engine_.seek(handle_, 0);
      co_await engine_.play(handle_);
      if (disposed_ || g != generation_) co_return;
      EngineStatus st = co_await engine_.poll(handle_);
      if (disposed_ || g != generation_) co_return;
      if (st.ended) {
        co_await openAt(*currentIndex_, g, Micros(0));
      } else {
        position_ = Micros{0};
        state_ = ProcessingState::ready;
        // The generation stays the same on this path, so without this reset the next end of the
        // source would be ignored and the repeat would stop after one round.
        completedGeneration_ = -1;
        emitEvent();
      }
    } catch (const PlatformError&) {
    } catch (...) {
      emitEvent(1, failure_text(std::current_exception()));
    }
    co_return;
  }
  auto n = nextIndex();
  if (!n) {
    playing_ = false;
    state_ = ProcessingState::completed;
    // Polls may have last seen a position shortly before the end; the finished source shows its
    // full length.
    if (duration_) position_ = *duration_;
    emitPlaying(false);
    emitEvent();
    co_return;
  }
  const int64_t g2 = ++generation_;
  currentIndex_ = n;
  position_ = Micros{0};
  duration_.reset();
  state_ = ProcessingState::buffering;
  // openAt starts the next source because of this flag, which a poll may have cleared if the deck
  // reported itself stopped at the end.
  playing_ = true;
  lastToggleAt_ = now();
  emitEvent();
  try {
    co_await openAt(*n, g2, Micros(0));
  } catch (const PlatformError&) {
  } catch (...) {
    if (!disposed_ && g2 == generation_) {
      state_ = ProcessingState::ready;
      emitEvent(1, failure_text(std::current_exception()));
    }
  }
}

kit::Task<void> NativeAudioPlayer::pollEngine() {
  if (disposed_ || pollBusy_ || state_ == ProcessingState::idle || !inRange(currentIndex_))
    co_return;
  // The timer keeps firing while a slow poll awaits the engine, and those extra ticks return at
  // once. The guard below clears the flag on every way out.
  pollBusy_ = true;
  struct Clear {
    bool& b;
    ~Clear() { b = false; }
  } clear{pollBusy_};
  const int64_t g = generation_;
  EngineStatus st;
  try {
    st = co_await engine_.poll(handle_);
  } catch (...) {
    co_return;
  }
  if (disposed_ || g != generation_ || !inRange(currentIndex_)) co_return;
  // The same error text is reported once, not with every poll; a successful openAt clears it, so
  // it can be reported again later.
  if (st.error && !st.error->empty() && st.error != lastError_) {
    lastError_ = st.error;
    if (state_ == ProcessingState::loading) state_ = ProcessingState::ready;
    emitEvent(1, *st.error);
  }
  if (!std::isfinite(st.position_sec)) co_return;
  // Negative positions count as 0 and the rest is rounded to milliseconds: 12.34567 s becomes
  // 12,346,000 µs.
  const Micros p(std::llround(std::max(0.0, st.position_sec) * 1000.0) * 1000);
  if (st.ended && g != completedGeneration_) {
    // Recorded before the await, so further polls that still see "ended" in this generation do not
    // advance the queue twice.
    completedGeneration_ = g;
    // onCompleted may wait for a whole load; releasing the flag early lets polls go on meanwhile.
    pollBusy_ = false;
    co_await onCompleted(g);
    co_return;
  }
  bool durationChanged = false;
  if (auto d = durationFromSeconds(st.duration_sec); d && d != duration_) {
    duration_ = d;
    durationChanged = true;
  }
  const ProcessingState old = state_;
  // Buffering counts only while playing; once the deck stops reporting it, the state returns to
  // ready.
  if (st.buffering && playing_)
    state_ = ProcessingState::buffering;
  else if (old == ProcessingState::buffering && !st.buffering)
    state_ = ProcessingState::ready;
  const bool stateChanged = old != state_;
  // Takes over a start or stop that happened in the engine itself. With play() at 0 ms, a poll at
  // 200 ms saying "not playing" is ignored, while one at 500 ms is believed.
  if (st.playing != playing_ && now() - lastToggleAt_ > kToggleGrace &&
      state_ == ProcessingState::ready && !st.buffering) {
    playing_ = st.playing;
    position_ = p;
    emitPlaying(playing_);
    emitEvent();
    co_return;
  }
  // With 10.0 s predicted, a polled 10.2 s changes nothing, but 10.4 s exceeds the drift limit and
  // corrects the position.
  if (stateChanged || durationChanged || std::chrono::abs(p - predictedPosition()) > kDrift) {
    position_ = p;
    emitEvent();
  }
  // A paused, settled deck has nothing new to tell; play() starts the polling again.
  if (!playing_ && state_ == ProcessingState::ready && !st.buffering) stopPolling();
  // The wanted period can change while the timer runs, so each poll that gets this far compares it
  // and restarts the timer if needed.
  if (!disposed_ && pollTimer_.active() && interval_ && pollPeriod_ != interval_()) {
    pollTimer_.cancel();
    schedulePoll();
  }
}

}  // namespace zevo::ui
