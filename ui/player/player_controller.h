#pragma once
// PlayerController: the one play-queue controller of the UI. It owns the
// queue (played prefix length, the loaded window, the pending tail), the two
// audio players of the crossfade pair, volume, loudness gain, equaliser,
// listen accounting, the playback snapshot and its restore, the player log
// and the sleep timer, and publishes the media-session state.
//
// Everything runs on the UI main loop; nothing is locked. Multi-step
// operations capture `queueGeneration` before they wait and stop when it
// changed meanwhile.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/async/serial_chain.h"
#include "toolkit/async/stream.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "ui/player/media_session.h"
#include "ui/player/native_audio_platform.h"
#include "ui/player/player_log.h"
#include "ui/player/player_room_port.h"
#include "ui/player/player_rules.h"
#include "ui/player/player_services.h"
#include "ui/player/queued_tracks.h"

namespace zevo::ui {

class PlayerController;

// The player as the player screens see it.
class ActivePlayerView {
 public:
  explicit ActivePlayerView(PlayerController& c) : c_(c) {}
  bool playing() const;
  kit::Stream<bool> playingChanges() const;
  kit::Task<void> play();
  kit::Task<void> pause();
  kit::Task<void> seek(Micros position, std::optional<int> index = {});
  Micros position() const;
  bool hasPrevious() const;
  ProcessingState processingState() const;
  std::optional<Micros> duration() const;
  std::optional<int> currentIndex() const;
  RepeatMode repeatMode() const;
  kit::Task<void> setSpeed(double speed);

 private:
  PlayerController& c_;
};

// Tracks that fail to play in a row that are skipped before playback rests
// on the next failing one.
inline constexpr int kFailedSkipLimit = 3;

struct PlayQueueOptions {
  std::optional<bool> shuffle;
  bool wave = false;
  bool keepOrder = false;
  std::function<kit::Task<std::vector<Track>>()> nextBatch;
};

class PlayerController {
 public:
  // `engine` and `services` outlive the controller.
  PlayerController(AudioEngine& engine, PlayerServices& services, PollIntervalFn poll = {});
  // Plays through a platform layer made elsewhere (the process's installed
  // one); the controller keeps it alive.
  PlayerController(std::shared_ptr<NativeAudioPlatform> platform, PlayerServices& services);
  ~PlayerController();
  PlayerController(const PlayerController&) = delete;
  PlayerController& operator=(const PlayerController&) = delete;

  // Creates the two players; run once before anything plays.
  kit::Task<void> init();

  // --- Getters -----------------------------------------------------------
  // A copy of the whole queue (the loaded window, then what is pending).
  std::vector<Track> queue() const;
  // Its length and item `i` (< queueLength()), without copying it.
  std::size_t queueLength() const { return loadedWindow_.size() + pending_.size(); }
  const Track& queueAt(std::size_t i) const {
    return i < loadedWindow_.size() ? loadedWindow_[i] : *pending_[i - loadedWindow_.size()];
  }
  std::optional<int> currentIndex() const;
  int absoluteIndex() const;
  std::optional<Track> currentTrack() const;
  Micros position() const;
  std::optional<Micros> duration() const;
  RepeatMode repeatMode() const;
  std::string repeatModeName() const { return zevo::ui::repeatModeName(repeatMode()); }
  bool isRepeatingTrack(const Track& t) const {
    return repeatOneKey_ && *repeatOneKey_ == trackKey(t);
  }
  ActivePlayerView& activePlayerView() { return view_; }
  NativeAudioPlayer& activePlayer() const { return *players_[activeIndex_]; }
  NativeAudioPlayer& otherPlayer() const { return *players_[1 - activeIndex_]; }
  NativeAudioPlayer& player(int i) const { return *players_[i]; }
  int activeIndex() const { return activeIndex_; }
  const std::vector<Track>& loadedWindow() const { return loadedWindow_; }
  const QueuedTracks& pending() const { return pending_; }
  int windowOffset() const { return windowOffset_; }
  int queueGeneration() const { return queueGeneration_; }
  int upNextCount() const { return upNextCount_; }
  bool waveMode() const { return waveMode_; }
  bool restorePending() const { return restorePending_; }
  int64_t listenedMs() const { return listenedMs_; }
  // From the switch to the next item until the ramp has ended.
  bool crossfadeRunning() const { return fadingPlayer_ != nullptr || crossfadeTicker_.active(); }
  bool crossfadePrepared() const { return xfadePrepared_; }
  double activeFade() const { return activeFade_; }
  double otherFade() const { return otherFade_; }
  const std::optional<std::string>& repeatOneKey() const { return repeatOneKey_; }
  bool repeatAll() const { return repeatAll_; }
  std::optional<int> sleepAfterTracks() const { return sleepAfterTracks_; }
  std::optional<kit::Duration> sleepEndsAt() const { return sleepEndsAt_; }
  const PlayerLog& log() const { return log_; }
  MediaSession& mediaSession() { return media_; }

  // Streams of the active player (no replay: read the getters first).
  kit::Stream<bool> playingStream() const { return playingStream_.stream(); }
  kit::Stream<Micros> positionStream() const { return positionStream_.stream(); }
  kit::Stream<std::optional<Micros>> durationStream() const { return durationStream_.stream(); }
  kit::Stream<std::optional<int>> currentIndexStream() const { return indexStream_.stream(); }
  kit::Stream<RepeatMode> loopModeStream() const { return loopStream_.stream(); }

  kit::ValueNotifier<bool> shuffle{false};
  kit::ValueNotifier<bool> doubleSpeed{false};
  kit::ValueNotifier<double> volume{1.0};
  kit::ValueNotifier<bool> muted{false};
  kit::ValueNotifier<int> eqRevision{0};

  // --- Queue operations --------------------------------------------------
  kit::Task<void> playQueue(std::vector<Track> tracks, int startIndex, PlayQueueOptions opts = {});
  // The same over a list the caller keeps: the queue points at its records
  // instead of copying them (null plays nothing, like an empty list).
  kit::Task<void> playSharedQueue(SharedTracks tracks, int startIndex, PlayQueueOptions opts = {});
  kit::Task<void> play();
  kit::Task<void> pause();
  kit::Task<void> stop();
  kit::Task<void> skipNext();
  kit::Task<void> skipPrevious();
  kit::Task<void> jumpTo(int windowIndex);
  kit::Task<void> seek(Micros position);
  kit::Task<void> cycleRepeat();
  kit::Task<void> toggleRepeatTrack(const Track& t);
  kit::Task<void> handleMediaAction(std::string action);
  kit::Task<void> addToQueue(std::vector<Track> tracks, bool afterNext = false);
  kit::Task<void> playNext(std::vector<Track> tracks);
  kit::Task<void> removeUpcoming(std::function<bool(const Track&)> pred);
  void removePendingWhere(const std::function<bool(const Track&)>& pred);
  kit::Task<void> toggleShuffle();
  kit::Task<void> refillWave();
  // Follows a listen-together room's queue: the playing track goes on
  // without a gap when it is the room's current one.
  kit::Task<void> followRoomQueue(std::vector<Track> queue, int index);
  // The listen-together room while one is attached (its session sets and
  // clears it); none otherwise.
  PlayerRoomPort* room = nullptr;
  // The room's queueing: local tracks are refused with a notice.
  kit::Task<void> sendToRoom(std::vector<Track> tracks, std::string position);
  // The user's not-interested action on a track: marks it in the library
  // and sends the dislike; throws the mark's failure after the dislike went.
  kit::Task<void> hideFromWave(Track t);
  void resetForLogout();

  // --- Listen outcome ------------------------------------------------------
  void reportListenOutcome(bool endedNaturally, bool userSkip = false);
  void markOutcomeReported(const Track& t);
  void skipOutcomeFor(const std::function<bool(const Track&)>& pred);

  // --- Volume, gain, equaliser --------------------------------------------
  kit::Task<void> setVolume(double v);
  kit::Task<void> toggleMute();
  kit::Task<void> setNormalizeLoudness(bool on);
  kit::Task<void> setDoubleSpeed(bool on);
  kit::Task<void> setEqGains(std::vector<double> gains);
  kit::Task<void> setTrackEqOverride(const Track& t, std::vector<double> gains);
  kit::Task<void> clearTrackEqOverride(const Track& t);
  double trackGainDb(const Track* t) const;
  double trackAttenuation(const Track* t) const;
  void cacheGain(const std::string& key, double db);
  // The stream proxy's loudness of `t`, cached; re-applies the volume when
  // `t` is still current. Never fails.
  kit::Task<void> fetchTrackGain(Track t);
  std::optional<double> cachedGain(const std::string& key) const;
  bool hasTrackEq(const Track* t) const;
  // The stored gains of `t`'s own equaliser setting, or null.
  const std::vector<double>* trackEqOverride(const Track& t) const {
    return trackEqOverrides_.find(trackKey(t));
  }
  const std::optional<std::vector<double>>& eqGains() const { return eqGains_; }
  kit::Task<void> applyEq(std::optional<Track> t, int index);
  kit::Task<void> applyPlayerVolume(int index, std::optional<Track> t, double fade = 1.0,
                                    bool skipEnhancer = false);
  bool normalizeLoudness() const { return normalizeLoudness_; }

  // --- Crossfade ----------------------------------------------------------
  void setCrossfadeSeconds(int s) { crossfadeSeconds_ = std::max(0, s); }
  int crossfadeSeconds() const { return crossfadeSeconds_; }
  void cancelFade();
  void resetCrossfadePrep();

  // --- Snapshot and restore -----------------------------------------------
  void scheduleSnapshot();
  kit::Task<void> persistSnapshot();
  std::optional<std::string> buildSnapshot() const;
  kit::Task<void> restorePlayback();
  kit::Task<void> playRestored();

  // --- Start-up preferences ------------------------------------------------
  kit::Task<void> loadPreferences();

  // --- Log, diagnostics, sleep timer -------------------------------------
  void logLine(std::string_view message) { log_.log(message); }
  std::string diagnostics() const;
  void setSleepTimer(std::optional<kit::Duration> d);
  void setSleepAfterTracks(std::optional<int> count);

 private:
  friend class ActivePlayerView;

  // Queue helpers.
  void publishQueue();
  // Moves up to 25 pending tracks to the end of the loaded window (and the
  // media items), publishes the queue and answers the moved tracks.
  std::vector<Track> movePendingIntoWindow();
  void publishCurrentItem(int windowIndex);
  RepeatMode effectiveModeFor(std::optional<int> windowIndex) const;
  kit::Task<void> applyRepeatMode();
  void syncFromActivePlayer();
  void publishMediaState(ProcessingState state = ProcessingState::idle);
  void mediaProcessingState(const PlaybackEvent& e);
  kit::Task<void> insertTracks(std::vector<Track> tracks, bool next);
  void setRestoredState(std::optional<Micros> duration, int index, Micros position);
  void selectRestored(int index, Micros position);
  void seekRestored(Micros position, std::optional<int> index);
  kit::Task<void> stepRestored(int delta);
  void pauseRestored();
  kit::Task<bool> materializeRestored(std::optional<Micros> duration, int generation, int index,
                                      Micros position);
  void cancelRestoreLoad();

  // Window maintenance.
  bool shuffleLoops() const;
  QueuedTracks shuffledRound(const SharedTracks& list, const std::optional<std::string>& lastKey);
  kit::Task<void> extendLoadedWindow(int i);
  kit::Task<void> trimPlayedPrefix(int g);
  kit::Task<void> autoContinue(int i);
  int remainingAfter(int i) const;
  // The loaded window from `from` on, then what is pending.
  QueuedTracks windowTail(int from) const;
  void prewarmNext(int i);
  void cancelPrewarm();

  // Events.
  void subscribe(int index);
  void onIndexChanged(int index, std::optional<int> newIndex);
  void onPosition(int index, Micros position);
  void onPlayingChanged(int index, bool playing);
  void onProcessingState(int index, ProcessingState s);
  void onPlaybackError(int index, const std::string& error);
  void skipFailedTrack(int index);
  kit::Task<void> skipAfterFailure(int index, int from);
  void onDurationChanged(int index, std::optional<Micros> d);
  void checkStall();
  bool gate(int index) const { return index == activeIndex_ && !restorePending_; }

  // Crossfade.
  void checkCrossfade(int index, Micros position);
  kit::Task<void> prepareCrossfade(int i);
  kit::Task<void> crossfadeToNext(int i);
  void crossfadeStep();
  kit::Task<void> finishCrossfade(int newIndex);

  // Equaliser.
  kit::Task<void> applyEqTo(int index, std::vector<double> gains);
  kit::Task<void> eqStep(std::shared_ptr<bool> alive, int index, int seq,
                         std::vector<double> gains);
  void scheduleEqSave();
  void scheduleOverridesSave();
  void onEqBandChanged();

  kit::Task<void> eraseSnapshot(std::shared_ptr<bool> alive, int epoch);
  kit::Task<void> writeSnapshot(std::shared_ptr<bool> alive, int epoch, std::string text);
  void spawn(kit::Task<void> t);
  void spawnSetting(std::string key, std::string value);

  AudioEngine& engine_;
  PlayerServices& services_;
  std::shared_ptr<NativeAudioPlatform> platform_;
  std::shared_ptr<NativeAudioPlayer> players_[2];
  int activeIndex_ = 0;
  ActivePlayerView view_{*this};
  MediaSession media_;
  PlayerLog log_;

  // Queue and modes.
  int windowOffset_ = 0;
  std::vector<MediaItem> mediaItems_;
  std::vector<Track> loadedWindow_;
  bool trimming_ = false;
  // While the window is rebuilt around the playing item, index moves of the
  // player are bookkeeping, not a new current item.
  bool rebuilding_ = false;
  bool waveMode_ = false;
  // The list as it was played from (for un-shuffle and shuffle rounds); null
  // for a wave, a room's queue or an order kept as given.
  SharedTracks givenOrder_;
  std::optional<QueuedTracks> orderBeforeShuffle_;
  // What follows the loaded window: records shared with the orders above.
  QueuedTracks pending_;
  int queueGeneration_ = 0;
  int upNextCount_ = 0;
  std::function<kit::Task<std::vector<Track>>()> nextBatch_;
  bool autoContinuing_ = false;
  std::optional<kit::Duration> lastAutoContinueAt_;
  double speedBeforeDouble_ = 1.0;
  std::optional<std::string> repeatOneKey_;
  bool repeatAll_ = false;

  // The current item and its listen.
  std::optional<Track> currentTrack_;
  std::optional<int> currentWindowIndex_;
  std::optional<int> lastSeenIndex_;
  int64_t listenedMs_ = 0;
  std::optional<int64_t> lastPositionMs_;
  int64_t durationMs_ = 0;
  bool outcomeReported_ = false;
  bool userSkip_ = false;
  std::optional<int> listenCountedIndex_;

  // Restore.
  bool restorePending_ = false;
  std::optional<int> restoredIndex_;
  Micros restoredPosition_{0};
  std::optional<Micros> restoredDuration_;
  struct RestoreLoad {
    std::vector<kit::Completer<void>> waiters;  // play requests made while it runs
  };
  std::shared_ptr<RestoreLoad> restoreLoad_;

  // Snapshot.
  kit::Timer snapshotTimer_;
  std::optional<kit::Duration> lastSnapshotAt_;
  std::optional<std::string> lastSnapshotText_;
  int snapshotEpoch_ = 0;
  kit::SerialChain snapshotChain_;  // snapshot writes, one after the other
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // false once destroyed

  // Volume, loudness, equaliser.
  double lastNonZeroVolume_ = 1.0;
  kit::Timer volumeSaveTimer_;
  std::optional<std::vector<double>> eqGains_;
  BoundedMap<std::vector<double>> trackEqOverrides_{400};
  std::optional<EqualizerParameters> eqParams_[2];
  int eqSeq_[2] = {0, 0};
  kit::SerialChain eqChains_[2];  // equaliser applications per player
  kit::Timer eqSaveTimer_;
  kit::Timer overridesSaveTimer_;
  int eqApplying_ = 0;
  kit::Duration eqQuietUntil_{0};
  bool normalizeLoudness_ = true;
  BoundedMap<double> gainCache_{500};

  // Crossfade and seek.
  int crossfadeSeconds_ = 0;
  double activeFade_ = 1.0, otherFade_ = 0.0;
  NativeAudioPlayer* fadingPlayer_ = nullptr;
  kit::Timer crossfadeTicker_;
  int xfadeGeneration_ = -1, xfadeIndex_ = -1;
  bool xfadePreparing_ = false, xfadePrepared_ = false;
  int xfadeOffset_ = 0;
  std::vector<Track> xfadeWindow_;
  int xfadeNext_ = 0;
  std::optional<kit::Duration> lastSeekAt_;
  bool seekNearEnd_ = false;
  struct Ramp {
    int oldIndex = 0, newIndex = 0;
    std::optional<Track> outgoing;
    int64_t lengthMs = 0;
    kit::Duration start{0};
    bool inFlight = false, finished = false;
  };
  std::shared_ptr<Ramp> ramp_;

  // Prewarm.
  kit::Timer prewarmTimer_;
  std::optional<std::string> lastPrewarmedKey_;

  // Stall watch, sleep timer.
  std::optional<kit::Duration> stallSince_;
  kit::Timer stallTimer_;
  // Tracks that failed to play and were skipped since one last played, and
  // the window index of the last one (its failure is reported twice: by the
  // load and by the engine's next status).
  int failedSkips_ = 0;
  std::optional<int> failedSkipFrom_;
  kit::Timer failedSkipTimer_;
  std::optional<kit::Duration> sleepEndsAt_;
  kit::Timer sleepTimer_;
  std::optional<int> sleepAfterTracks_;

  kit::StreamController<bool> playingStream_{kit::StreamMode::broadcast};
  kit::StreamController<Micros> positionStream_{kit::StreamMode::broadcast};
  kit::StreamController<std::optional<Micros>> durationStream_{kit::StreamMode::broadcast};
  kit::StreamController<std::optional<int>> indexStream_{kit::StreamMode::broadcast};
  kit::StreamController<RepeatMode> loopStream_{kit::StreamMode::broadcast};
  std::vector<kit::Subscription> subscriptions_;
  kit::TaskScope scope_;  // last: its chains die before the state they use
};

// The process-wide controller, set once by the start-up sequence.
// playerController() answers null before that; requirePlayerController()
// throws std::logic_error instead of touching an unset global.
PlayerController* playerController();
PlayerController& requirePlayerController();
void installPlayerController(PlayerController* c);

// Removes the tracks of banned artists from what is still to be played.
struct WaveBan {
  std::string key, name;
};
void applyWaveBansToQueue(const std::vector<WaveBan>& bans);

}  // namespace zevo::ui
