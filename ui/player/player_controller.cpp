/*
 * Drives playback over two platform players, with activeIndex_ naming the one in charge, and
 * mirrors queue, item and state to the media session. The queue is split: loadedWindow_ holds the
 * tracks given to the player, windowOffset_ the absolute position of the first of them, and
 * pending_ pointers to the tracks after them. init() creates the players, so it must finish before
 * playback commands. While restorePending_ is set, commands change the restored values instead of
 * the player. queueGeneration_ rises when the queue is replaced, so suspended work can tell that
 * it is outdated.
 */
#include "ui/player/player_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "ui/player/playback_snapshot.h"
#include "ui/player/player_util.h"

namespace zevo::ui {
namespace {

PlayerController* g_controller = nullptr;

using player_util::errorText;
using player_util::now;

}  // namespace

PlayerController* playerController() {
  return g_controller;
}
// For callers that cannot go on without a controller; playerController() returns null in the same
// case.
PlayerController& requirePlayerController() {
  if (!g_controller) throw std::logic_error("the player controller is not created yet");
  return *g_controller;
}
// Stores a plain pointer without taking ownership; the destructor clears it again.
void installPlayerController(PlayerController* c) {
  g_controller = c;
}

// The item's id is the track's url, and the track's own id travels in trackId. A length of
// 183.4567 s becomes 183457 ms; without a positive length durationMs is left unset.
MediaItem toMediaItem(const Track& t) {
  MediaItem m;
  m.id = t.url;
  m.title = t.title;
  m.artist = t.artist;
  if (t.duration_sec > 0) m.durationMs = std::llround(t.duration_sec * 1000);
  if (t.artwork && !t.artwork->empty()) m.artUri = *t.artwork;
  m.source = t.source;
  m.trackId = t.id;
  return m;
}

PlayerController::PlayerController(AudioEngine& engine, PlayerServices& services,
                                   PollIntervalFn poll)
    : engine_(engine),
      services_(services),
      platform_(std::make_shared<NativeAudioPlatform>(engine, std::move(poll))) {}

// The engine is read from the parameter before the parameter is moved away. Members initialise in
// declaration order, so engine_ has to stay declared ahead of platform_.
PlayerController::PlayerController(std::shared_ptr<NativeAudioPlatform> platform,
                                   PlayerServices& services)
    : engine_(platform->engine()), services_(services), platform_(std::move(platform)) {}

PlayerController::~PlayerController() {
  *alive_ = false;
  // Cleared just when it still points here, so destroying an old controller does not unregister a
  // newer one.
  if (g_controller == this) g_controller = nullptr;
  scope_.cancel();
}

void PlayerController::spawn(kit::Task<void> t) {
  scope_.spawn(std::move(t));
}

// Saves in the background and ignores failure. Key and value are moved into the coroutine's
// parameters, so they live as long as the write does.
void PlayerController::spawnSetting(std::string key, std::string value) {
  spawn([](PlayerServices& s, std::string k, std::string v) -> kit::Task<void> {
    try {
      co_await s.setSetting(std::move(k), std::move(v));
    } catch (...) {
    }
  }(services_, std::move(key), std::move(value)));
}

kit::Task<void> PlayerController::init() {
  const AudioEffects effects{};
  for (int i = 0; i < 2; ++i) {
    players_[i] = co_await platform_->init(fmt::format("player{}", i), effects);
    subscribe(i);
  }
  // The user's band changes on player 0 become the global gains.
  subscriptions_.push_back(
      players_[0]->bandChanges().listen([this](const int&) { onEqBandChanged(); }));
}

// --- Getters ----------------------------------------------------------------

std::vector<Track> PlayerController::queue() const {
  // Starts at the loaded window, so element 0 has the absolute position windowOffset_; tracks
  // before the window are not included.
  std::vector<Track> q;
  q.reserve(queueLength());
  q.assign(loadedWindow_.begin(), loadedWindow_.end());
  for (const auto& t : pending_) q.push_back(*t);
  return q;
}

// The index counts within loadedWindow_, not the whole queue. A pending restore answers from its
// own saved index, since the player has not taken that track yet.
std::optional<int> PlayerController::currentIndex() const {
  if (restorePending_) return restoredIndex_;
  if (!players_[activeIndex_]) return std::nullopt;
  return activePlayer().currentIndex();
}

// With windowOffset_ 20 and window index 3 this is 23; with no current index it is the window's
// start.
int PlayerController::absoluteIndex() const {
  return windowOffset_ + currentIndex().value_or(0);
}

std::optional<Track> PlayerController::currentTrack() const {
  // During a trim the remembered track is used instead of looking the index up in the window.
  if (trimming_) return currentTrack_;
  auto i = currentIndex();
  if (i && *i >= 0 && *i < static_cast<int>(loadedWindow_.size())) return loadedWindow_[*i];
  return std::nullopt;
}

Micros PlayerController::position() const {
  if (restorePending_) return restoredPosition_;
  return players_[activeIndex_] ? activePlayer().position() : Micros{0};
}

std::optional<Micros> PlayerController::duration() const {
  if (restorePending_) return restoredDuration_;
  return players_[activeIndex_] ? activePlayer().duration() : std::nullopt;
}

// Repeat-one is tied to a track key and outranks repeat-all. The special key "__one__" matches
// whatever is current; a key belonging to another track has no effect here, and the result falls
// through to all or off.
RepeatMode PlayerController::effectiveModeFor(std::optional<int> i) const {
  if (repeatOneKey_) {
    if (*repeatOneKey_ == "__one__") return RepeatMode::one;
    if (i && *i >= 0 && *i < static_cast<int>(loadedWindow_.size()) &&
        trackKey(loadedWindow_[*i]) == *repeatOneKey_)
      return RepeatMode::one;
  }
  return repeatAll_ ? RepeatMode::all : RepeatMode::off;
}

RepeatMode PlayerController::repeatMode() const {
  if (restorePending_ || !players_[activeIndex_]) return effectiveModeFor(restoredIndex_);
  return activePlayer().loopMode();
}

// --- Publishing -------------------------------------------------------------

void PlayerController::publishQueue() {
  media_.queue.set(mediaItems_);
}

// An index outside mediaItems_ leaves the published item as it was.
void PlayerController::publishCurrentItem(int i) {
  if (i >= 0 && i < static_cast<int>(mediaItems_.size())) media_.item.set(mediaItems_[i]);
  // A restored track that is not playing yet asks for nothing.
  if (!restorePending_) services_.prefetchAlbumFor(currentTrack_);
}

// Pushes the active player's full state to the controller's streams and the media session, so
// listeners do not keep values from before a load.
void PlayerController::syncFromActivePlayer() {
  auto& p = activePlayer();
  playingStream_.add(p.playing());
  positionStream_.add(p.position());
  durationStream_.add(p.lastEvent().duration);
  indexStream_.add(p.currentIndex());
  loopStream_.add(p.loopMode());
  mediaProcessingState(p.lastEvent());
}

void PlayerController::mediaProcessingState(const PlaybackEvent& e) {
  auto& p = activePlayer();
  if (p.state() == ProcessingState::completed && !outcomeReported_ && currentTrack_) {
    // A track that played to its end counts as heard naturally after half its length, held between
    // 5 and 30 s: 200 s needs 30, 40 s needs 20, 8 s needs 5. With no known length 15 s are
    // needed. This guards against a completion reached by seeking.
    const double d = durationMs_ >= 1 ? durationMs_ / 1000.0 : currentTrack_->duration_sec;
    const double need = d > 0 ? std::clamp(d * 0.5, 5.0, 30.0) : 15.0;
    reportListenOutcome(listenedMs_ / 1000.0 >= need);
  }
  MediaSessionState s;
  s.controls = {"Previous", p.playing() ? "Pause" : "Play", "Next"};
  s.state = p.state();
  s.playing = p.playing();
  s.position = p.position();
  s.buffered = e.buffered;
  s.speed = p.speed();
  s.queueIndex = e.currentIndex;
  media_.state.set(s);
}

// The session state for a restored track that is not playing: position and index come from the
// restored values, while the speed is the player's if there is one.
void PlayerController::publishMediaState(ProcessingState state) {
  MediaSessionState s;
  s.controls = {"Previous", "Play", "Next"};
  s.state = state;
  s.playing = false;
  s.position = restoredPosition_;
  s.buffered = Micros{0};
  s.speed = players_[activeIndex_] ? activePlayer().speed() : 1.0;
  s.queueIndex = restoredIndex_;
  media_.state.set(s);
}

// --- Crossfade common steps ---------------------------------------------------

void PlayerController::cancelFade() {
  crossfadeTicker_.cancel();
  // Marked finished before the pointer is dropped, so code still holding the same ramp can see
  // that it has ended.
  if (ramp_) ramp_->finished = true;
  ramp_.reset();
  activeFade_ = 1.0;
  otherFade_ = 0.0;
  if (fadingPlayer_) {
    // Taken out of the member before the asynchronous stop, so a second cancelFade() does not stop
    // the same player twice.
    NativeAudioPlayer* p = std::exchange(fadingPlayer_, nullptr);
    spawn([](NativeAudioPlayer* pl) -> kit::Task<void> {
      try {
        co_await pl->stop();
      } catch (...) {
      }
    }(p));
  }
  // A pending restore applies volume itself when it loads.
  if (!restorePending_) spawn(applyPlayerVolume(activeIndex_, currentTrack(), 1.0));
}

void PlayerController::resetCrossfadePrep() {
  // -1 stands for no prepared generation or index, as real window indexes start at 0.
  xfadeGeneration_ = -1;
  xfadeIndex_ = -1;
  xfadePreparing_ = false;
  xfadePrepared_ = false;
  xfadeWindow_.clear();
}

// --- Queue operations -------------------------------------------------------

kit::Task<void> PlayerController::playQueue(std::vector<Track> tracks, int startIndex,
                                            PlayQueueOptions opts) {
  // Moved into one shared list: the queue's orders point into it.
  SharedTracks list;
  if (!tracks.empty()) list = std::make_shared<const std::vector<Track>>(std::move(tracks));
  return playSharedQueue(std::move(list), startIndex, std::move(opts));
}

kit::Task<void> PlayerController::playSharedQueue(SharedTracks list, int startIndex,
                                                  PlayQueueOptions opts) {
  // Runs while restorePending_ still has its old value, because cancelFade() leaves the volume
  // alone during a restore.
  cancelFade();
  resetCrossfadePrep();
  cancelPrewarm();
  restorePending_ = false;
  restoredIndex_.reset();
  restoredPosition_ = Micros{0};
  restoredDuration_.reset();
  cancelRestoreLoad();
  // The outgoing track is judged here, before its track, listened time, duration and wave mode are
  // overwritten below. Any later, the outcome would be lost or credited to the new queue.
  reportListenOutcome(false);
  userSkip_ = false;
  lastSeekAt_.reset();
  seekNearEnd_ = false;
  failedSkips_ = 0;
  failedSkipFrom_.reset();
  failedSkipTimer_.cancel();
  waveMode_ = opts.wave;
  lastSeenIndex_.reset();
  currentWindowIndex_.reset();
  currentTrack_.reset();
  lastPositionMs_.reset();
  listenedMs_ = 0;
  durationMs_ = 0;
  outcomeReported_ = false;
  nextBatch_ = opts.nextBatch;
  // A wave queue without its own batch source continues from the wave service.
  if (!nextBatch_ && opts.wave) nextBatch_ = [this] { return services_.fetchWave(); };
  upNextCount_ = 0;
  repeatOneKey_.reset();
  orderBeforeShuffle_.reset();
  givenOrder_.reset();
  // Empty and null lists become a single case from here on.
  if (list && list->empty()) list.reset();
  // The unshuffled list is remembered for ordinary queues; wave and fixed-order queues leave it
  // unset.
  if (!opts.wave && !opts.keepOrder) givenOrder_ = list;
  // The play order: the list's records, shuffled as pointers.
  QueuedTracks order = queuedFrom(list);
  const int n = static_cast<int>(order.size());
  int start = n == 0 ? 0 : std::clamp(startIndex, 0, n - 1);
  // The room receives the list in its given order with the clamped start index. Shuffle is turned
  // off below while a room is present, so both sides count the same positions.
  if (room && !opts.keepOrder) {
    static const std::vector<Track> none;
    room->publishQueue(list ? *list : none, start);
  }
  if (opts.wave || opts.keepOrder || room) {
    shuffle.set(false);
  } else {
    if (opts.shuffle) shuffle.set(*opts.shuffle);
    // Fewer than two tracks leave nothing to shuffle. An unset opts.shuffle keeps the current
    // shuffle setting.
    if (shuffle.value() && n >= 2) {
      std::mt19937 rng{std::random_device{}()};
      // An explicit shuffle from the first track may start anywhere. Otherwise the chosen track
      // must play first: with A B C D E and start 3, D is swapped to the front and the other four
      // are shuffled behind it. Either way playback starts at 0.
      if (opts.shuffle == true && start == 0) {
        std::shuffle(order.begin(), order.end(), rng);
      } else {
        std::swap(order[0], order[start]);
        std::shuffle(order.begin() + 1, order.end(), rng);
      }
      start = 0;
    }
  }
  const QueueWindow w = windowAround(start, n);
  windowOffset_ = w.from;
  // Raised before the first await, so work suspended for the previous queue finds its generation
  // outdated.
  ++queueGeneration_;
  trimming_ = false;
  loadedWindow_.clear();
  for (int k = w.from; k < w.to; ++k) loadedWindow_.push_back(*order[k]);
  // Drops everything up to the window's end, after the window has been copied out. For a window
  // [20, 60) of 100, pending_ keeps the last 40 tracks, and the first 20 are in neither list.
  order.erase(order.begin(), order.begin() + w.to);
  pending_ = std::move(order);
  listenCountedIndex_.reset();
  mediaItems_.clear();
  for (const auto& t : loadedWindow_) mediaItems_.push_back(toMediaItem(t));
  publishQueue();
  // From here the index counts within the window: start 25 with the window at 20 gives 5.
  const int i = start - w.from;
  const bool inWindow = i >= 0 && i < static_cast<int>(loadedWindow_.size());
  const std::string key = inWindow ? trackKey(loadedWindow_[i]) : "empty";
  logLine(
      fmt::format("queue_load len={} idx={} first={} wave={}", n, start, key, opts.wave ? 1 : 0));
  // Generation and player are noted before the load suspends, because a new queue or a player
  // switch may happen meanwhile; the abort case below compares against both.
  const int g = queueGeneration_;
  NativeAudioPlayer& player = activePlayer();
  bool movedOn = false;
  try {
    co_await player.load(loadedWindow_, Micros(0), i);
  } catch (const PlatformError& e) {
    // A next, previous or jump while the first track loads supersedes its
    // load: the queue plays on from the track the user moved to, which the
    // index handler has already made current.
    movedOn = e.code() == "abort" && g == queueGeneration_ && &activePlayer() == &player &&
              !player.disposed() && player.currentIndex() && player.currentIndex() != i;
    if (!movedOn) {
      logLine(fmt::format("set_sources_err [{}]: {}", key, errorText(std::current_exception())));
      throw;
    }
  } catch (...) {
    logLine(fmt::format("set_sources_err [{}]: {}", key, errorText(std::current_exception())));
    throw;
  }
  // The current track is not set here, since that would put back the one the user has left; just
  // repeat mode, streams and snapshot are brought up to date before playing.
  if (movedOn) {
    logLine(fmt::format("queue_load moved on to #{}", windowOffset_ + *player.currentIndex()));
    co_await applyRepeatMode();
    syncFromActivePlayer();
    scheduleSnapshot();
    co_await player.play();
    co_return;
  }
  if (inWindow) {
    currentWindowIndex_ = i;
    lastSeenIndex_ = i;
    currentTrack_ = loadedWindow_[i];
    // The track's listed length serves as the duration at first; 0 means unknown.
    durationMs_ = std::llround(currentTrack_->duration_sec * 1000);
    spawn(applyEq(currentTrack_, activeIndex_));
    eqRevision.set(eqRevision.value() + 1);
    // Awaited so that the volume is set before play() below. The track's gain is fetched in the
    // background and does not hold up the start.
    co_await applyPlayerVolume(activeIndex_, currentTrack_, activeFade_);
    spawn(fetchTrackGain(*currentTrack_));
    publishCurrentItem(i);
  }
  co_await applyRepeatMode();
  syncFromActivePlayer();
  scheduleSnapshot();
  co_await activePlayer().play();
  // Preparing the next track and growing the window come after play(), so they do not delay the
  // first sound.
  prewarmNext(i);
  spawn(extendLoadedWindow(i));
}

kit::Task<void> PlayerController::play() {
  // The room takes milliseconds, hence the division of the microsecond count. It is told before
  // the restore check, so a restored track announces its start too.
  if (room) room->sendControl("play", std::nullopt, position().count() / 1000);
  if (restorePending_) {
    co_await playRestored();
    co_return;
  }
  co_await activePlayer().play();
}

kit::Task<void> PlayerController::pause() {
  // Ends a running crossfade first, which also stops the player fading out; pausing the active one
  // alone would leave that one sounding.
  cancelFade();
  if (room) room->sendControl("pause", std::nullopt, position().count() / 1000);
  if (restorePending_) {
    pauseRestored();
    co_return;
  }
  co_await activePlayer().pause();
  scheduleSnapshot();
}

kit::Task<void> PlayerController::stop() {
  services_.prefetchAlbumFor(std::nullopt);
  cancelFade();
  resetCrossfadePrep();
  cancelPrewarm();
  stallTimer_.cancel();
  stallSince_.reset();
  // Reported before the player is stopped, while the listened time still belongs to this track.
  reportListenOutcome(false);
  userSkip_ = false;
  upNextCount_ = 0;
  if (restorePending_) {
    cancelRestoreLoad();
    restoredPosition_ = Micros{0};
    lastPositionMs_ = 0;
    positionStream_.add(Micros{0});
    playingStream_.add(false);
    publishMediaState(ProcessingState::idle);
  } else {
    co_await activePlayer().stop();
    playingStream_.add(false);
  }
  // Edits a copy of the last published state, so position, speed and queue index carry over; the
  // controls are filled in if nothing was published before.
  auto s = media_.state.value();
  s.state = ProcessingState::idle;
  if (s.controls.empty()) s.controls = {"Previous", "Play", "Next"};
  media_.state.set(s);
}

kit::Task<void> PlayerController::skipNext() {
  cancelFade();
  if (restorePending_) {
    co_await stepRestored(+1);
    co_return;
  }
  // Set ahead of the seek, so the coming track change can be told from a natural one.
  userSkip_ = true;
  if (room && activePlayer().nextIndex())
    room->sendControl("jump", room->roomIndexOf(absoluteIndex() + 1), std::nullopt);
  // At the end of the window with shuffleLoops() true, the window is extended first; nextIndex()
  // is then asked again, as a next track may now exist.
  if (!activePlayer().nextIndex() && shuffleLoops()) {
    if (auto i = activePlayer().currentIndex()) co_await extendLoadedWindow(*i);
  }
  // Still no next track, so no change of track will follow to report the outcome. It is reported
  // here, and userSkip_ is cleared so that it does not mark some later change.
  if (!activePlayer().nextIndex()) {
    reportListenOutcome(false);
    userSkip_ = false;
  }
  co_await activePlayer().seekToNext();
}

kit::Task<void> PlayerController::skipPrevious() {
  cancelFade();
  if (restorePending_) {
    if (loadedWindow_.empty()) co_return;
    // Up to and including 3 s goes back a track, later restarts the current one: 2 s steps back, 5
    // s returns to 0. Without a previous track it restarts too.
    if (restoredPosition_ <= Micros{3'000'000} && view_.hasPrevious()) {
      co_await stepRestored(-1);
    } else {
      selectRestored(restoredIndex_.value_or(0), Micros{0});
    }
    co_return;
  }
  const bool back =
      activePlayer().position() <= Micros{3'000'000} && activePlayer().previousIndex();
  // A jump carries an index and no position, a restart carries position 0 and no index.
  if (room)
    room->sendControl(back ? "jump" : "seek",
                      back ? std::optional(room->roomIndexOf(absoluteIndex() - 1)) : std::nullopt,
                      back ? std::nullopt : std::optional<long long>(0));
  if (back) {
    userSkip_ = true;
    co_await activePlayer().seekToPrevious();
  } else {
    co_await activePlayer().seek(Micros(0));
    scheduleSnapshot();
  }
}

// The index counts within the loaded window. For the room it is made absolute first: index 4 with
// windowOffset_ 20 is queue position 24.
kit::Task<void> PlayerController::jumpTo(int index) {
  cancelFade();
  if (restorePending_) {
    if (loadedWindow_.empty()) co_return;
    const int i = std::clamp(index, 0, static_cast<int>(loadedWindow_.size()) - 1);
    // A load already running for the earlier restored choice is cancelled, and the raised
    // generation marks its result as outdated.
    if (restoreLoad_) {
      ++queueGeneration_;
      cancelRestoreLoad();
    }
    selectRestored(i, Micros{0});
    co_await extendLoadedWindow(i);
    co_return;
  }
  if (activePlayer().currentIndex() != index) userSkip_ = true;
  if (room) room->sendControl("jump", room->roomIndexOf(windowOffset_ + index), std::nullopt);
  co_await activePlayer().seek(Micros(0), index);
  scheduleSnapshot();
}

kit::Task<void> PlayerController::seek(Micros position) {
  cancelFade();
  resetCrossfadePrep();
  if (restorePending_) {
    if (loadedWindow_.empty()) co_return;
    // Nothing is sent to the player: the new position is stored, streamed and published, for the
    // restored track to start from.
    const Micros p =
        position <= Micros{0} ? Micros{0} : clampResumePosition(position, restoredDuration_);
    restoredPosition_ = p;
    lastPositionMs_ = p.count() / 1000;
    positionStream_.add(p);
    publishMediaState(restoreLoad_ ? ProcessingState::loading : ProcessingState::idle);
    scheduleSnapshot();
    co_return;
  }
  const auto d = activePlayer().duration();
  const Micros p = clampResumePosition(position, d);
  // A seek to the very start does not count as a recent seek.
  if (p > Micros{0})
    lastSeekAt_ = now();
  else
    lastSeekAt_.reset();
  // With a 6 s crossfade, landing in the last 8 s sets seekNearEnd_ and more than 10 s from the
  // end clears it. In between the old value stays, so small seeks around the limit do not flip it.
  // With crossfade off it is not set, and an unknown duration leaves it unchanged.
  if (d) {
    const Micros left = *d - p;
    if (crossfadeSeconds_ > 0 && p > Micros{0} &&
        left <= Micros{(crossfadeSeconds_ + 2) * 1'000'000LL})
      seekNearEnd_ = true;
    else if (left > Micros{(crossfadeSeconds_ + 4) * 1'000'000LL})
      seekNearEnd_ = false;
  }
  lastPositionMs_ = p.count() / 1000;
  if (room) room->sendControl("seek", std::nullopt, p.count() / 1000);
  co_await activePlayer().seek(p);
  scheduleSnapshot();
}

// Steps off, all, one, off. The step is taken from the mode in effect for the current track, so a
// repeat-one key held for a different track counts as off or all here.
kit::Task<void> PlayerController::cycleRepeat() {
  switch (restorePending_ ? effectiveModeFor(restoredIndex_) : effectiveModeFor(currentIndex())) {
    case RepeatMode::off:
      repeatAll_ = true;
      repeatOneKey_.reset();
      break;
    case RepeatMode::all: {
      repeatAll_ = false;
      auto t = currentTrack();
      // Repeat-one is bound to the current track; with none, the special key makes it hold for any
      // track.
      repeatOneKey_ = t ? trackKey(*t) : std::string("__one__");
      break;
    }
    case RepeatMode::one:
      repeatAll_ = false;
      repeatOneKey_.reset();
      break;
  }
  const RepeatMode m = effectiveModeFor(currentIndex());
  if (!restorePending_) activePlayer().setLoopMode(m);
  loopStream_.add(m);
  scheduleSnapshot();
  co_return;
}

// Asking for the track that already repeats turns repeat off entirely, since choosing it had
// cleared repeat-all. A different track takes over the key.
kit::Task<void> PlayerController::toggleRepeatTrack(const Track& t) {
  const std::string key = trackKey(t);
  if (repeatOneKey_ != key) {
    repeatOneKey_ = key;
    repeatAll_ = false;
  } else {
    repeatOneKey_.reset();
  }
  co_await applyRepeatMode();
  scheduleSnapshot();
}

kit::Task<void> PlayerController::applyRepeatMode() {
  const RepeatMode m = effectiveModeFor(currentIndex());
  if (!restorePending_) {
    // Nothing is announced if the player already has this mode. During a restore the player is
    // left alone and just the stream is told.
    if (activePlayer().loopMode() == m) co_return;
    activePlayer().setLoopMode(m);
  }
  loopStream_.add(m);
}

// Entry point for the media keys: unknown actions do nothing, and failures end here instead of
// reaching the caller.
kit::Task<void> PlayerController::handleMediaAction(std::string action) {
  try {
    if (action == "playPause") {
      if (view_.playing())
        co_await pause();
      else
        co_await play();
    } else if (action == "next") {
      co_await skipNext();
    } else if (action == "previous") {
      co_await skipPrevious();
    } else if (action == "stop") {
      co_await stop();
    }
  } catch (...) {
  }
}

// --- Listen outcome -----------------------------------------------------------

void PlayerController::reportListenOutcome(bool endedNaturally, bool userSkip) {
  if (outcomeReported_ || !currentTrack_) return;
  // Set before the incognito check, so a track that got here in incognito is not reported if that
  // mode is then turned off. This also limits a track to one outcome.
  outcomeReported_ = true;
  if (services_.incognito()) return;
  auto outcome = judgeListenOutcome(endedNaturally, userSkip, waveMode_, durationMs_,
                                    currentTrack_->duration_sec, listenedMs_);
  // The judgement may find nothing worth sending; the track still counts as reported.
  if (!outcome) return;
  const auto& t = *currentTrack_;
  services_.queueWaveFeedback(
      WaveFeedback{t.source, t.id, t.title, t.artist, *outcome, waveMode_, listenedMs_ / 1000.0});
}

// Suppresses the automatic outcome for the current track if source and id both match; any other
// track is left alone.
void PlayerController::markOutcomeReported(const Track& t) {
  if (currentTrack_ && currentTrack_->source == t.source && currentTrack_->id == t.id)
    outcomeReported_ = true;
}

void PlayerController::skipOutcomeFor(const std::function<bool(const Track&)>& pred) {
  if (currentTrack_ && pred(*currentTrack_)) outcomeReported_ = true;
}

// --- Sign-out -----------------------------------------------------------------

void PlayerController::resetForLogout() {
  services_.prefetchAlbumFor(std::nullopt);
  snapshotTimer_.cancel();
  // The epoch ties the erase queued below to this reset: a later change of snapshotEpoch_ makes it
  // do nothing.
  const int epoch = ++snapshotEpoch_;
  lastSnapshotText_.reset();
  lastSnapshotAt_.reset();
  // Makes work still suspended for the old queue outdated before its data is cleared.
  ++queueGeneration_;
  trimming_ = false;
  restorePending_ = false;
  restoredIndex_.reset();
  restoredPosition_ = Micros{0};
  restoredDuration_.reset();
  cancelRestoreLoad();
  loadedWindow_.clear();
  pending_.clear();
  mediaItems_.clear();
  windowOffset_ = 0;
  upNextCount_ = 0;
  currentWindowIndex_.reset();
  currentTrack_.reset();
  lastSeenIndex_.reset();
  lastPositionMs_.reset();
  listenCountedIndex_.reset();
  durationMs_ = 0;
  listenedMs_ = 0;
  // True rather than false: the track playing at sign-out sends no feedback afterwards.
  outcomeReported_ = true;
  waveMode_ = false;
  nextBatch_ = nullptr;
  repeatOneKey_.reset();
  repeatAll_ = false;
  shuffle.set(false);
  givenOrder_.reset();
  orderBeforeShuffle_.reset();
  // Published after the fields are cleared, so listeners that read back from the controller find
  // the empty state.
  publishQueue();
  media_.item.set(std::nullopt);
  indexStream_.add(std::nullopt);
  positionStream_.add(Micros{0});
  durationStream_.add(std::nullopt);
  playingStream_.add(false);
  loopStream_.add(RepeatMode::off);
  media_.state.set(MediaSessionState{});
  // Behind the write still running, unless another reset came meanwhile.
  (void)snapshotChain_.run(
      [this, epoch, alive = alive_]() -> kit::Task<void> { return eraseSnapshot(alive, epoch); });
}

kit::Task<void> PlayerController::eraseSnapshot(std::shared_ptr<bool> alive, int epoch) {
  // alive is tested first because snapshotEpoch_ belongs to the controller and cannot be read once
  // that is destroyed. The flag is shared and held by this coroutine, so it outlives the
  // controller.
  if (!*alive || snapshotEpoch_ != epoch) co_return;
  try {
    co_await services_.setSetting(kPlaybackSnapshotKey, "");
  } catch (...) {
  }
}

}  // namespace zevo::ui
