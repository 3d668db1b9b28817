#pragma once
// NativeAudioPlayer: one queue-based audio player over one deck of the
// native engine. It holds the source list (one track per entry), the
// processing state and the playing flag, polls the deck while it matters and
// predicts the position between polls. Every asynchronous step remembers
// `generation` and gives up once it changed (a newer load, seek or dispose).
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/async/stream.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/player/audio_engine.h"
#include "ui/player/player_rules.h"

namespace zevo::ui {

enum class ProcessingState { idle, loading, buffering, ready, completed };
const char* processingStateName(ProcessingState s);

struct PlaybackEvent {
  ProcessingState state = ProcessingState::idle;
  kit::Duration updateTime{0};
  Micros position{0};
  Micros buffered{0};
  std::optional<Micros> duration;
  std::optional<int> currentIndex;
  std::optional<int> errorCode;
  std::string errorMessage;
};

// A failure of the player itself ("abort": superseded, "load_error").
class PlatformError : public std::runtime_error {
 public:
  PlatformError(std::string code, std::string message, std::optional<int> index = std::nullopt)
      : std::runtime_error(code + ": " + message), code_(std::move(code)), index_(index) {}
  const std::string& code() const { return code_; }
  std::optional<int> index() const { return index_; }

 private:
  std::string code_;
  std::optional<int> index_;
};

struct AudioEffects {
  bool eqEnabled = true;
  bool enhancerEnabled = false;
  double enhancerGainDb = 0;
};

struct EqualizerBand {
  int index = 0;
  double lowerHz = 0, upperHz = 0, centerHz = 0, gainDb = 0;
};
struct EqualizerParameters {
  double minDb = -12, maxDb = 12;
  std::vector<EqualizerBand> bands;
};

enum class AudioEffectType { equalizer, loudnessEnhancer };

// How often the deck is polled; the window's focus decides (200/250/400 ms).
using PollIntervalFn = std::function<kit::Duration()>;

class NativeAudioPlayer {
 public:
  NativeAudioPlayer(std::string id, int handle, AudioEngine& engine, AudioEffects effects,
                    PollIntervalFn interval = {});
  ~NativeAudioPlayer();
  NativeAudioPlayer(const NativeAudioPlayer&) = delete;
  NativeAudioPlayer& operator=(const NativeAudioPlayer&) = delete;

  // Replaces the source list; answers the duration of the opened source.
  // Throws PlatformError "abort" when superseded, "load_error" on failure.
  kit::Task<std::optional<Micros>> load(std::vector<Track> sources,
                                        std::optional<Micros> initialPosition = {},
                                        std::optional<int> initialIndex = {});
  kit::Task<void> play();
  kit::Task<void> pause();
  // Pauses and releases the deck; the source list and index stay, and a
  // later play opens the current source again at the position reached.
  kit::Task<void> stop();
  kit::Task<void> seek(Micros position, std::optional<int> index = {});
  kit::Task<void> seekToNext();
  kit::Task<void> seekToPrevious();
  kit::Task<void> setVolume(double v);
  kit::Task<void> setSpeed(double s);
  void setLoopMode(RepeatMode m);
  void setShuffleOrder(std::vector<int> order, bool shuffleAll);

  kit::Task<void> insertSources(int index, std::vector<Track> sources);
  kit::Task<void> addSources(std::vector<Track> sources);
  kit::Task<void> removeSources(int start, int end);
  kit::Task<void> removeAt(int index) { return removeSources(index, index + 1); }

  kit::Task<void> setEffectEnabled(AudioEffectType type, bool enabled);
  kit::Task<void> setEnhancerGain(double db);
  EqualizerParameters equalizerParameters() const;
  kit::Task<void> setBandGain(int band, double db);
  bool eqEnabled() const { return eqEnabled_; }
  bool enhancerEnabled() const { return enhancerEnabled_; }
  double enhancerGainDb() const { return enhancerGainDb_; }

  kit::Task<void> dispose(bool stopEngine);

  // Getters.
  const std::string& id() const { return id_; }
  int handle() const { return handle_; }
  bool playing() const { return playing_; }
  ProcessingState state() const { return state_; }
  std::optional<int> currentIndex() const { return currentIndex_; }
  std::optional<Micros> duration() const { return duration_; }
  Micros position() const { return predictedPosition(); }
  double speed() const { return speed_; }
  double volume() const { return volume_; }
  RepeatMode loopMode() const { return loopMode_; }
  const std::vector<Track>& sources() const { return sources_; }
  std::optional<int> nextIndex() const;
  std::optional<int> previousIndex() const;
  bool disposed() const { return disposed_; }
  const PlaybackEvent& lastEvent() const { return lastEvent_; }

  // Broadcast streams.
  kit::Stream<PlaybackEvent> events() const { return events_.stream(); }
  kit::Stream<bool> playingChanges() const { return playingStream_.stream(); }
  // Position every 200 ms while playing, and with every event.
  kit::Stream<Micros> positions() const { return positionStream_.stream(); }
  kit::Stream<std::optional<int>> indexChanges() const { return indexStream_.stream(); }
  kit::Stream<std::optional<Micros>> durationChanges() const { return durationStream_.stream(); }
  kit::Stream<ProcessingState> stateChanges() const { return stateStream_.stream(); }
  kit::Stream<RepeatMode> loopModeChanges() const { return loopStream_.stream(); }
  kit::Stream<std::string> errors() const { return errorStream_.stream(); }
  kit::Stream<int> bandChanges() const { return bandStream_.stream(); }

  Micros predictedPosition() const;
  static std::optional<Micros> durationFromSeconds(double s);
  static std::string engineLocation(const std::string& uri);

 private:
  // Loads source `index` for generation `g` at `start`, and plays it when
  // the player is playing by then.
  kit::Task<std::optional<Micros>> openAt(int index, int64_t g, Micros start);
  kit::Task<void> onCompleted(int64_t g);
  kit::Task<void> pollEngine();
  kit::Task<void> applyVolume();
  kit::Task<void> applySpeed();
  kit::Task<void> applyEqualizer();
  void emitEvent(std::optional<int> code = {}, std::string message = {});
  void emitPlaying(bool p);
  void schedulePoll();
  void stopPolling();
  void updateTicker();
  bool inRange(std::optional<int> i) const {
    return i && *i >= 0 && *i < static_cast<int>(sources_.size());
  }
  void spawn(kit::Task<void> t);

  std::string id_;
  int handle_;
  AudioEngine& engine_;
  PollIntervalFn interval_;

  std::vector<Track> sources_;
  std::vector<int> shuffleOrder_;
  bool shuffleAll_ = false;
  std::optional<int> currentIndex_;
  RepeatMode loopMode_ = RepeatMode::off;
  ProcessingState state_ = ProcessingState::idle;
  bool playing_ = false;
  Micros position_{0};
  std::optional<Micros> duration_;
  kit::Duration updateTime_;
  kit::Duration lastToggleAt_{std::numeric_limits<int64_t>::min() / 2};
  double speed_ = 1.0, volume_ = 1.0;
  bool enhancerEnabled_ = false;
  double enhancerGainDb_ = 0;
  bool volumePending_ = false;
  bool eqEnabled_ = true;
  double eqGains_[3] = {0, 0, 0};
  kit::Timer pollTimer_;
  std::optional<kit::Duration> pollPeriod_;
  bool pollBusy_ = false;
  kit::Timer ticker_;
  bool engineTouched_ = false;
  bool disposed_ = false;
  int64_t generation_ = 0;
  int64_t completedGeneration_ = -1;
  // The generation whose engine load is in flight, if any: the deck holds
  // no source meanwhile.
  std::optional<int64_t> opening_;
  std::optional<std::string> lastError_;
  PlaybackEvent lastEvent_;
  std::optional<int> lastIndex_;
  std::optional<Micros> lastDuration_;
  ProcessingState lastState_ = ProcessingState::idle;

  kit::StreamController<PlaybackEvent> events_{kit::StreamMode::broadcast};
  kit::StreamController<bool> playingStream_{kit::StreamMode::broadcast};
  kit::StreamController<Micros> positionStream_{kit::StreamMode::broadcast};
  kit::StreamController<std::optional<int>> indexStream_{kit::StreamMode::broadcast};
  kit::StreamController<std::optional<Micros>> durationStream_{kit::StreamMode::broadcast};
  kit::StreamController<ProcessingState> stateStream_{kit::StreamMode::broadcast};
  kit::StreamController<RepeatMode> loopStream_{kit::StreamMode::broadcast};
  kit::StreamController<std::string> errorStream_{kit::StreamMode::broadcast};
  kit::StreamController<int> bandStream_{kit::StreamMode::broadcast};
  kit::TaskScope scope_;  // last: its chains die before the state they use
};

}  // namespace zevo::ui
