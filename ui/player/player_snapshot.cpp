// The playback snapshot (written 250 ms after a change, every 30 s of play)
// and its restore at start-up: the restored queue is shown at once and
// loaded into the active player on the first play.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "toolkit/async/combinators.h"
#include "ui/player/playback_snapshot.h"
#include "ui/player/player_controller.h"
#include "ui/player/player_util.h"

namespace zevo::ui {
namespace {
using player_util::errorText;
using player_util::now;
}  // namespace

// The timer stored here is the one persistSnapshot cancels, so a write made for another reason
// takes the place of the delayed one.
void PlayerController::scheduleSnapshot() {
  if (services_.incognito() || loadedWindow_.empty()) return;
  snapshotTimer_ =
      kit::Timer::once(std::chrono::milliseconds(250), [this] { spawn(persistSnapshot()); });
}

// Gives none in incognito or with nothing loaded, and persistSnapshot then leaves the stored
// snapshot as it is. The clamp needs a queue of at least one item.
std::optional<std::string> PlayerController::buildSnapshot() const {
  if (services_.incognito() || loadedWindow_.empty()) return std::nullopt;
  const int n = static_cast<int>(queueLength());
  int index = currentIndex().value_or(currentWindowIndex_.value_or(0));
  index = std::clamp(index, 0, n - 1);
  // Only the items written are copied: a long queue is written every 30 s.
  const SnapshotSlice slice = snapshotSlice(index, n);
  std::vector<Track> written;
  written.reserve(slice.to - slice.from);
  for (int k = slice.from; k < slice.to; ++k) written.push_back(queueAt(k));
  // The index is rebased on the slice: item 120 of a slice starting at 100 is written as 20. The
  // position goes from microseconds to milliseconds, so 61,500,000 becomes 61,500.
  return encodePlaybackSnapshot(index - slice.from, waveMode_, repeatModeName(),
                                position().count() / 1000, written, shuffle.value());
}

// Runs when its turn in snapshotChain_ comes, by which time the controller may be gone. The alive
// flag is therefore tested before any member is read, and again after the await. A changed
// snapshotEpoch_ voids the write.
kit::Task<void> PlayerController::writeSnapshot(std::shared_ptr<bool> alive, int epoch,
                                                std::string text) {
  if (!*alive || snapshotEpoch_ != epoch) co_return;
  try {
    co_await services_.setSetting(kPlaybackSnapshotKey, text);
    // Remembered only after the write succeeded, so a failed one is tried again even when the text
    // has not changed.
    if (*alive && snapshotEpoch_ == epoch) lastSnapshotText_ = text;
  } catch (...) {
  }
}

kit::Task<void> PlayerController::persistSnapshot() {
  snapshotTimer_.cancel();
  if (room) co_return;  // the room's queue is nobody's own to restore
  auto text = buildSnapshot();
  // A text equal to the last one stored is not written again.
  if (!text || text == lastSnapshotText_) co_return;
  const int epoch = snapshotEpoch_;
  lastSnapshotAt_ = now();
  // The lambda is no coroutine itself: it returns writeSnapshot's task, whose frame holds its own
  // copies of the flag and the text and does not depend on the closure.
  auto f = snapshotChain_.run([this, epoch, alive = alive_, t = *text]() -> kit::Task<void> {
    return writeSnapshot(alive, epoch, t);
  });
  try {
    co_await std::move(f);
  } catch (...) {
  }
}

// Reads and decodes the snapshot, resolves its entries to tracks, then swaps the whole state in.
// All awaits come before the last stillOk check, so nothing on the main thread can slip in between
// that check and the new state. Nothing is loaded into a player here; playRestored does that.
kit::Task<void> PlayerController::restorePlayback() {
  if (!loadedWindow_.empty() || activePlayer().playing()) co_return;
  const int g = queueGeneration_;
  const int epoch = snapshotEpoch_;
  // Asked again after the awaits: if a queue was loaded, playback began or a counter moved
  // meanwhile, the restore gives way to it.
  auto stillOk = [&] {
    return g == queueGeneration_ && epoch == snapshotEpoch_ && loadedWindow_.empty() &&
           !activePlayer().playing();
  };
  std::optional<std::string> text;
  try {
    text = co_await services_.getSetting(kPlaybackSnapshotKey);
  } catch (...) {
    co_return;
  }
  if (!stillOk()) co_return;
  auto snap = decodePlaybackSnapshot(text);
  if (!snap || snap->entries.empty()) co_return;
  std::map<std::string, Track> library;
  // The library is read only when a local entry needs it. If that read fails, the map stays empty
  // and the local entries drop out, while the others are still restored.
  if (std::any_of(snap->entries.begin(), snap->entries.end(),
                  [](const auto& e) { return e.source == "local"; })) {
    try {
      for (auto& t : co_await services_.importedTracks()) library[t.id] = t;
    } catch (...) {
    }
    if (!stillOk()) co_return;
  }
  std::vector<kit::Task<std::optional<Track>>> jobs;
  for (const auto& e : snap->entries) {
    // The lambda captures nothing on purpose: its closure dies at the end of this statement, but
    // parameters live in the coroutine's frame. The entry is copied; the library is a reference,
    // which holds because this function waits for all the jobs.
    jobs.push_back([](PlayerController& c, PlaybackSnapshotEntry e,
                      const std::map<std::string, Track>& lib) -> kit::Task<std::optional<Track>> {
      if (e.source == "local") {
        auto it = lib.find(e.id);
        if (it == lib.end()) co_return std::nullopt;
        Track t = it->second;
        // The saved length fills in for a zero or negative one: 0 with 215 saved becomes 215. A
        // NaN length fails the isfinite test and stays as it is.
        if (!(t.duration_sec > 0) && std::isfinite(t.duration_sec) && e.duration > 0)
          t.duration_sec = e.duration;
        co_return t;
      }
      if (e.source == "youtube" || e.source == "soundcloud" || e.source == "bandcamp") {
        try {
          Track ref{e.source, e.id, e.title, e.artist, e.artwork, e.duration, ""};
          Track t = co_await c.services_.trackFromLink(ref);
          if (e.duration > 0 && std::isfinite(t.duration_sec) && !(t.duration_sec > 0))
            t.duration_sec = e.duration;
          co_return t;
        } catch (...) {
          // A link that cannot be resolved costs its own entry, not the whole restore.
          co_return std::nullopt;
        }
      }
      co_return std::nullopt;
    }(*this, e, library));
  }
  std::vector<std::optional<Track>> resolved;
  try {
    resolved = co_await kit::when_all(std::move(jobs));
  } catch (...) {
    co_return;
  }
  if (!stillOk()) co_return;
  std::vector<Track> tracks;
  int index = snap->index;
  bool usePosition = true;
  // Keeps the index on the same track when entries drop out. With index 3 and entry 1 lost, it
  // becomes 2. If entry 3 itself is lost, the index then points at the next survivor, which starts
  // from 0 because the saved position belonged to another track. The clamp below covers the case
  // where the lost entry was the last.
  for (int k = 0; k < static_cast<int>(resolved.size()); ++k) {
    if (resolved[k]) {
      tracks.push_back(*resolved[k]);
    } else if (k < snap->index) {
      --index;
    } else if (k == snap->index) {
      usePosition = false;
    }
  }
  if (tracks.empty()) co_return;
  index = std::clamp(index, 0, static_cast<int>(tracks.size()) - 1);
  const Track& cur = tracks[index];
  // Zero stands for an unknown length here and is published as no duration.
  const int64_t durMs = cur.duration_sec > 0 ? std::llround(cur.duration_sec * 1000) : 0;
  const Micros pos =
      usePosition ? Micros(restorePositionFor(snap->positionMs, durMs) * 1000) : Micros{0};
  // Work that noted the old generation before an await sees the change and stops.
  ++queueGeneration_;
  // Copied, not moved: cur refers into tracks and is read further down.
  loadedWindow_ = tracks;
  pending_.clear();
  windowOffset_ = 0;
  upNextCount_ = 0;
  mediaItems_.clear();
  for (const auto& t : loadedWindow_) mediaItems_.push_back(toMediaItem(t));
  currentWindowIndex_ = index;
  lastSeenIndex_ = index;
  currentTrack_ = cur;
  durationMs_ = durMs;
  lastPositionMs_ = pos.count() / 1000;
  listenedMs_ = 0;
  // Set while the track is only shown; materializeRestored clears it once the player has loaded
  // the track.
  outcomeReported_ = true;
  listenCountedIndex_.reset();
  userSkip_ = false;
  lastSeekAt_.reset();
  seekNearEnd_ = false;
  waveMode_ = snap->wave;
  nextBatch_ = nullptr;
  // A restored wave goes on fetching batches; any other queue ends up with no batch source.
  if (snap->wave) nextBatch_ = [this] { return services_.fetchWave(); };
  shuffle.set(snap->shuffle);
  givenOrder_.reset();
  // The snapshot carries one order, so for a shuffled queue that order also serves as the given
  // one. A wave or a single track gets none.
  if (snap->shuffle && !snap->wave && tracks.size() >= 2)
    givenOrder_ = std::make_shared<const std::vector<Track>>(tracks);
  orderBeforeShuffle_.reset();
  repeatOneKey_.reset();
  repeatAll_ = false;
  if (snap->loop == "one") repeatOneKey_ = trackKey(cur);
  if (snap->loop == "all") repeatAll_ = true;
  // While this is set, the queue is shown but no player holds it. The three fields after it are
  // what playRestored hands to the load.
  restorePending_ = true;
  restoredIndex_ = index;
  restoredPosition_ = pos;
  restoredDuration_ = durMs >= 1 ? std::optional<Micros>(Micros(durMs * 1000)) : std::nullopt;
  cancelRestoreLoad();
  // Publishing waits until the fields above are set, so a listener that reads back sees the new
  // queue whole.
  publishQueue();
  publishCurrentItem(index);
  indexStream_.add(index);
  positionStream_.add(pos);
  durationStream_.add(restoredDuration_);
  playingStream_.add(false);
  loopStream_.add(effectiveModeFor(index));
  publishMediaState(ProcessingState::idle);
  logLine(fmt::format("restored_queue len={} idx={} pos={}s wave={}", tracks.size(), index,
                      pos.count() / 1'000'000, snap->wave ? 1 : 0));
}

// Does not stop the load by itself: callers raise queueGeneration_ first. Without that, the
// running load would still pass its checks and take over the state.
void PlayerController::cancelRestoreLoad() {
  if (!restoreLoad_) return;
  // Waiters of a dropped load go on at once; the load itself stops at its
  // next generation check.
  for (auto& w : restoreLoad_->waiters) w.complete();
  restoreLoad_->waiters.clear();
  restoreLoad_.reset();
}

// Goes back to "shown but not loaded" after a load or the play following it failed, so that the
// next play loads again from the same place. An empty window leaves the state alone.
void PlayerController::setRestoredState(std::optional<Micros> duration, int index,
                                        Micros position) {
  if (loadedWindow_.empty()) return;
  const int i = std::clamp(index, 0, static_cast<int>(loadedWindow_.size()) - 1);
  restorePending_ = true;
  restoredIndex_ = i;
  restoredPosition_ = position;
  restoredDuration_ = duration;
  currentWindowIndex_ = i;
  lastSeenIndex_ = i;
  currentTrack_ = loadedWindow_[i];
  lastPositionMs_ = position.count() / 1000;
  outcomeReported_ = true;
  playingStream_.add(false);
  positionStream_.add(position);
  durationStream_.add(duration);
  indexStream_.add(i);
  loopStream_.add(effectiveModeFor(i));
  publishMediaState(ProcessingState::idle);
}

// Moves the shown track and position without touching a player. Does nothing once the restore has
// been loaded.
void PlayerController::selectRestored(int index, Micros position) {
  if (!restorePending_ || loadedWindow_.empty()) return;
  const int i = std::clamp(index, 0, static_cast<int>(loadedWindow_.size()) - 1);
  const Track& t = loadedWindow_[i];
  // A length of 200.5 s gives 200,500 ms; one that rounds to 0 ms is published as unknown.
  const int64_t ms = t.duration_sec > 0 ? std::llround(t.duration_sec * 1000) : 0;
  const std::optional<Micros> dur =
      ms >= 1 ? std::optional<Micros>(Micros(ms * 1000)) : std::nullopt;
  // A negative position becomes 0 here; a positive one is limited by the track's length.
  const Micros p = position <= Micros{0} ? Micros{0} : clampResumePosition(position, dur);
  restoredIndex_ = i;
  restoredPosition_ = p;
  restoredDuration_ = dur;
  currentWindowIndex_ = i;
  lastSeenIndex_ = i;
  currentTrack_ = t;
  durationMs_ = ms;
  lastPositionMs_ = p.count() / 1000;
  listenedMs_ = 0;
  outcomeReported_ = true;
  publishCurrentItem(i);
  indexStream_.add(i);
  positionStream_.add(p);
  durationStream_.add(dur);
  loopStream_.add(effectiveModeFor(i));
  publishMediaState(ProcessingState::idle);
  scheduleSnapshot();
}

// Without an index the seek stays on the shown track. Only a change of track drops a running load,
// which would otherwise land on the old one.
void PlayerController::seekRestored(Micros position, std::optional<int> index) {
  if (loadedWindow_.empty()) return;
  const int last = static_cast<int>(loadedWindow_.size()) - 1;
  const int cur = std::clamp(restoredIndex_.value_or(0), 0, last);
  const int target = std::clamp(index.value_or(cur), 0, last);
  if (target != cur && restoreLoad_) {
    ++queueGeneration_;
    cancelRestoreLoad();
  }
  selectRestored(target, position);
  if (target != cur) spawn(extendLoadedWindow(target));
}

// Picks the neighbour of the shown track, or wraps around under repeat-all. With three tracks
// loaded, a step forward from index 2 gives 0 and a step back from 0 gives 2. Without repeat-all
// there is no target and nothing changes; a single track does not wrap.
kit::Task<void> PlayerController::stepRestored(int delta) {
  if (loadedWindow_.empty()) co_return;
  const int last = static_cast<int>(loadedWindow_.size()) - 1;
  const int cur = std::clamp(restoredIndex_.value_or(0), 0, last);
  const RepeatMode m = effectiveModeFor(cur);
  std::optional<int> target;
  if (delta > 0) {
    if (cur == last && shuffleLoops()) co_await extendLoadedWindow(cur);
    // Counted again because extending the window may have added tracks after the last one.
    const int n = static_cast<int>(loadedWindow_.size());
    if (cur + 1 < n)
      target = cur + 1;
    else if (m == RepeatMode::all && n > 1)
      target = 0;
  } else {
    if (cur >= 1)
      target = cur - 1;
    else if (m == RepeatMode::all && loadedWindow_.size() > 1)
      target = last;
  }
  if (!target) co_return;
  if (restoreLoad_) {
    ++queueGeneration_;
    cancelRestoreLoad();
  }
  selectRestored(*target, Micros{0});
  co_await extendLoadedWindow(*target);
}

// A pause during the load calls off the start that would follow it, and idle replaces the loading
// state already published.
void PlayerController::pauseRestored() {
  if (restoreLoad_) {
    ++queueGeneration_;
    cancelRestoreLoad();
    publishMediaState(ProcessingState::idle);
  }
  playingStream_.add(false);
  scheduleSnapshot();
}

// Takes one of three ways: wait for a load already running, play directly when nothing is left to
// restore, or load the shown queue and then play it.
kit::Task<void> PlayerController::playRestored() {
  if (restoreLoad_) {
    // Wait for the running load to settle, then play if it landed.
    kit::Completer<void> settled;
    kit::Future<void> f = settled.future();
    restoreLoad_->waiters.push_back(settled);
    co_await std::move(f);
    // A cleared restorePending_ means the load landed. The first caller may have started the
    // player already, hence the playing check.
    if (!restorePending_ && !activePlayer().playing() && !loadedWindow_.empty())
      co_await activePlayer().play();
    co_return;
  }
  if (!restorePending_ || loadedWindow_.empty()) {
    co_await activePlayer().play();
    co_return;
  }
  const int g = queueGeneration_;
  const int index =
      std::clamp(restoredIndex_.value_or(0), 0, static_cast<int>(loadedWindow_.size()) - 1);
  // Copied now because materializeRestored clears these fields, and they are needed again if play
  // fails.
  const auto dur = restoredDuration_;
  const Micros pos = restoredPosition_;
  auto load = std::make_shared<RestoreLoad>();
  restoreLoad_ = load;
  // Releases the waiters on every way out, exceptions included. It is destroyed after the play
  // attempt below, so a waiter sees its result. cancelRestoreLoad empties the same list, so no
  // waiter is completed twice.
  struct Settle {
    std::shared_ptr<RestoreLoad> l;
    ~Settle() {
      for (auto& w : l->waiters) w.complete();
      l->waiters.clear();
    }
  } settle{load};
  bool ok = false;
  try {
    ok = co_await materializeRestored(dur, g, index, pos);
  } catch (...) {
    // Cleared only if it is still this load: after a cancel, another play may have stored its own.
    if (restoreLoad_ == load) restoreLoad_.reset();
    throw;
  }
  if (restoreLoad_ == load) restoreLoad_.reset();
  // The generation is compared again, since a pause or a step during the load raises it and the
  // player must then stay silent.
  if (ok && g == queueGeneration_ && !restorePending_ && !loadedWindow_.empty()) {
    try {
      co_await activePlayer().play();
    } catch (...) {
      logLine("restore_play_err: " + errorText(std::current_exception()));
      if (g == queueGeneration_ && !loadedWindow_.empty()) setRestoredState(dur, index, pos);
    }
  }
}

// Returns true only if the load landed and the queue stayed the same through the awaits after it.
// Failures are logged and turned into false, with the shown state put back.
kit::Task<bool> PlayerController::materializeRestored(std::optional<Micros> duration,
                                                      int generation, int index, Micros position) {
  // A copy, because loadedWindow_ can change while the load is suspended.
  std::vector<Track> tracks = loadedWindow_;
  if (tracks.empty()) co_return false;
  publishMediaState(ProcessingState::loading);
  try {
    if (generation == queueGeneration_ && restorePending_ && !loadedWindow_.empty()) {
      index = std::clamp(index, 0, static_cast<int>(tracks.size()) - 1);
      co_await activePlayer().load(tracks, position, index);
      // From here the player holds the queue, so the pending state is cleared. Had the generation
      // moved during the load, the state would belong to someone else and is left untouched.
      if (generation == queueGeneration_ && restorePending_ && !loadedWindow_.empty()) {
        restorePending_ = false;
        restoredIndex_.reset();
        restoredPosition_ = Micros{0};
        restoredDuration_.reset();
        currentTrack_ = index < static_cast<int>(loadedWindow_.size())
                            ? std::optional<Track>(loadedWindow_[index])
                            : std::nullopt;
        currentWindowIndex_ = index;
        lastSeenIndex_ = index;
        lastPositionMs_ = position.count() / 1000;
        listenedMs_ = 0;
        listenCountedIndex_.reset();
        outcomeReported_ = false;
        // The player's own duration is preferred to the track's listed one, and the media item is
        // corrected and published again.
        if (auto d = activePlayer().duration(); d && *d >= Micros{1}) {
          durationMs_ = d->count() / 1000;
          if (index < static_cast<int>(mediaItems_.size())) {
            mediaItems_[index].durationMs = durationMs_;
            publishCurrentItem(index);
          }
        } else if (currentTrack_ && currentTrack_->duration_sec > 0) {
          durationMs_ = std::llround(currentTrack_->duration_sec * 1000);
        }
        spawn(applyEq(currentTrack_, activeIndex_));
        eqRevision.set(eqRevision.value() + 1);
        if (currentTrack_) {
          // Volume changes made while the restore was pending were not sent to the player, so they
          // are applied now, before playRestored starts the sound. The gain fetched next adjusts
          // it later.
          co_await applyPlayerVolume(activeIndex_, currentTrack_, 1.0);
          spawn(fetchTrackGain(*currentTrack_));
        }
        co_await applyRepeatMode();
        if (generation == queueGeneration_ && !loadedWindow_.empty()) {
          syncFromActivePlayer();
          prewarmNext(index);
          spawn(extendLoadedWindow(index));
          scheduleSnapshot();
          co_return true;
        }
        co_return false;
      }
    }
    // The load was overtaken but the queue is still only shown: this takes back the loading state
    // published above.
    if (restorePending_ && !loadedWindow_.empty()) publishMediaState(ProcessingState::idle);
    co_return false;
  } catch (...) {
    logLine("restore_materialize_err: " + errorText(std::current_exception()));
    if (generation == queueGeneration_ && !loadedWindow_.empty())
      setRestoredState(duration, index, position);
    co_return false;
  }
}

// --- Start-up preferences ---------------------------------------------------

kit::Task<void> PlayerController::loadPreferences() {
  // A failed read counts as a missing setting, so the remaining preferences are still read. The
  // closure stays in this function's frame while each call is awaited.
  auto read = [this](const char* key) -> kit::Task<std::optional<std::string>> {
    try {
      co_return co_await services_.getSetting(key);
    } catch (...) {
      co_return std::nullopt;
    }
  };
  // Any stored value but "0" turns it on; a missing one keeps the current setting.
  if (auto v = co_await read("audio_norm_loudness"); v) normalizeLoudness_ = *v != "0";
  if (auto v = co_await read("audio_master_volume"); v) {
    try {
      std::size_t used = 0;
      // stod throws when the text does not begin with a number, and the volume then stays as it
      // is.
      double d = std::stod(*v, &used);
      if (used > 0 && std::isfinite(d)) {
        // Out-of-range values are pulled in: 1.7 becomes 1 and -0.2 becomes 0. Zero is not kept as
        // the level to return to after a mute.
        d = d > 1 ? 1.0 : std::clamp(d, 0.0, 1.0);
        volume.set(d);
        if (d > 0) lastNonZeroVolume_ = d;
      }
    } catch (...) {
    }
  }
  if (auto v = co_await read("eq_gains_v1"); v) {
    // With exceptions off, bad JSON gives a discarded value, which is not an array and is skipped.
    auto j = nlohmann::json::parse(*v, nullptr, false);
    if (j.is_array()) {
      std::vector<double> gains;
      for (const auto& x : j)
        if (x.is_number()) gains.push_back(x.get<double>());
      eqGains_ = sanitizeEqGains(gains);
    }
  }
  if (auto v = co_await read("eq_track_overrides_v1"); v) {
    auto j = nlohmann::json::parse(*v, nullptr, false);
    if (j.is_object()) {
      for (auto it = j.begin(); it != j.end(); ++it) {
        std::string key = it.key();
        auto a = key.find_first_not_of(" \t\r\n");
        if (a == std::string::npos) continue;
        // Trims the key: " abc " has its first and last letters at 1 and 3, so three characters
        // are kept.
        key = key.substr(a, key.find_last_not_of(" \t\r\n") - a + 1);
        if (!it->is_array() || it->empty()) continue;
        std::vector<double> gains;
        // One element that is not a number drops this track's whole list; the other tracks are
        // still read.
        bool ok = true;
        for (const auto& x : *it) {
          if (!x.is_number()) {
            ok = false;
            break;
          }
          gains.push_back(x.get<double>());
        }
        if (ok) trackEqOverrides_.put(key, sanitizeEqGains(gains));
      }
    }
  }
}

}  // namespace zevo::ui
