// Handlers of the two players' events: index changes, positions and listen
// accounting, playing flag, processing state (stall watch), errors and
// durations. Each acts only for the active player outside a pending restore.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "ui/player/player_controller.h"

namespace zevo::ui {
namespace {
kit::Duration now() {
  return kit::clock().now();
}
int64_t ms(Micros m) {
  return m.count() / 1000;
}
}  // namespace

// Both players stay subscribed for good, each handler holding its slot number. A crossfade
// therefore needs no new subscriptions: changing activeIndex_ changes which slot passes gate().
void PlayerController::subscribe(int i) {
  auto& p = *players_[i];
  subscriptions_.push_back(p.positions().listen([this, i](const Micros& pos) {
    checkCrossfade(i, pos);
    onPosition(i, pos);
  }));
  subscriptions_.push_back(p.events().listen([this, i](const PlaybackEvent& e) {
    if (gate(i)) mediaProcessingState(e);
  }));
  subscriptions_.push_back(
      p.playingChanges().listen([this, i](const bool& f) { onPlayingChanged(i, f); }));
  subscriptions_.push_back(p.loopModeChanges().listen([this, i](const RepeatMode& m) {
    if (gate(i)) loopStream_.add(m);
  }));
  subscriptions_.push_back(
      p.stateChanges().listen([this, i](const ProcessingState& s) { onProcessingState(i, s); }));
  subscriptions_.push_back(
      p.errors().listen([this, i](const std::string& e) { onPlaybackError(i, e); }));
  subscriptions_.push_back(
      p.indexChanges().listen([this, i](const std::optional<int>& n) { onIndexChanged(i, n); }));
  subscriptions_.push_back(p.durationChanges().listen(
      [this, i](const std::optional<Micros>& d) { onDurationChanged(i, d); }));
}

// Closes the listen of the previous item, then sets up the new one. lastSeenIndex_ keeps its old
// value until near the end, because the outcome, the sleep count and upNextCount_ all compare
// against it.
void PlayerController::onIndexChanged(int index, std::optional<int> newIndex) {
  if (!gate(index)) return;
  indexStream_.add(newIndex);
  if (rebuilding_) {
    lastSeenIndex_ = newIndex;
    return;
  }
  // Read now because userSkip_ is cleared below, while the log line still needs it.
  const bool wasSkip = userSkip_;
  const auto previous = lastSeenIndex_;
  // Only a step of exactly one that the user did not ask for is announced to the room, and not
  // shortly after a correction. The index sent is the absolute one of the track that was left.
  if (room && newIndex && previous && *newIndex == *previous + 1 && !wasSkip &&
      !room->recentlyCorrected())
    room->sendAdvance(windowOffset_ + *previous);
  if (newIndex && previous && *newIndex != *previous) {
    // Prefers the length held in durationMs_ and falls back to the track's own record when that is
    // below 1 ms.
    const double d =
        durationMs_ >= 1 ? durationMs_ / 1000.0 : (currentTrack_ ? currentTrack_->duration_sec : 0);
    const double heard = listenedMs_ / 1000.0;
    const double lastPos = lastPositionMs_ ? *lastPositionMs_ / 1000.0 : 0;
    const double need = naturalEndNeedSeconds(d);
    bool ended = false;
    // A natural end needs enough listening and a last position within 3 s of the end: for a 200 s
    // track, 197 s or later. With no known length, 15 s heard also has to be reached instead; a
    // length that is not finite never counts as ended.
    if (std::isfinite(d))
      ended = !userSkip_ && heard >= need && (d > 0 ? lastPos >= d - 3 : heard >= 15);
    reportListenOutcome(ended, userSkip_);
    userSkip_ = false;
  }
  if (newIndex && newIndex != lastSeenIndex_ &&
      *newIndex < static_cast<int>(loadedWindow_.size())) {
    currentWindowIndex_ = newIndex;
    currentTrack_ = loadedWindow_[*newIndex];
    listenedMs_ = 0;
    // Cleared so that the first position of the new item only sets a base, instead of being
    // measured against the previous track's last position.
    lastPositionMs_.reset();
    durationMs_ = std::llround(currentTrack_->duration_sec * 1000);
    outcomeReported_ = false;
    lastSeekAt_.reset();
    seekNearEnd_ = false;
    resetCrossfadePrep();
    spawn(applyEq(currentTrack_, activeIndex_));
    eqRevision.set(eqRevision.value() + 1);
    spawn(applyPlayerVolume(activeIndex_, currentTrack_, activeFade_));
    spawn(fetchTrackGain(*currentTrack_));
    prewarmNext(*newIndex);
    if (previous)
      logLine(fmt::format("source_switch #{} {}{}", windowOffset_ + *newIndex,
                          trackKey(*currentTrack_), wasSkip ? " (skip)" : ""));
    scheduleSnapshot();
  }
  // Counts every change of index, skips included. With a count of 2 the first change leaves 1, and
  // the second clears the setting and pauses on the track just reached.
  if (newIndex && lastSeenIndex_ && *newIndex != *lastSeenIndex_ && sleepAfterTracks_) {
    const int n = *sleepAfterTracks_;
    sleepAfterTracks_ = n - 1;
    if (n == 1 || n - 1 < 0) {
      sleepAfterTracks_.reset();
      spawn(pause());
    }
  }
  // A forward move uses up as many entries as it passes: a count of 3 and a move from 4 to 6
  // leaves 1. Moving back does not restore any.
  if (newIndex && lastSeenIndex_ && *lastSeenIndex_ < *newIndex && upNextCount_ > 0)
    upNextCount_ = std::max(upNextCount_ + *lastSeenIndex_ - *newIndex, 0);
  lastSeenIndex_ = newIndex;
  spawn(applyRepeatMode());
  if (newIndex) publishCurrentItem(*newIndex);
  if (newIndex) spawn(extendLoadedWindow(*newIndex));
}

void PlayerController::onPosition(int index, Micros position) {
  if (!gate(index)) return;
  positionStream_.add(position);
  if (trimming_) return;
  auto& p = *players_[index];
  const auto idx = p.currentIndex();
  const auto track = currentTrack();
  if (!idx || !track) return;
  if (idx == currentWindowIndex_ && currentTrack_) {
    const int64_t m = ms(position);
    if (lastPositionMs_ && p.playing()) {
      const int64_t delta = m - *lastPositionMs_;
      // Only small forward steps count as listening. 1000 to 1200 ms adds 200; a seek from 1000 to
      // 60000 ms adds nothing but becomes the new base.
      if (delta > 0 && delta <= 2500) {
        listenedMs_ += delta;
        failedSkips_ = 0;  // this one plays
      }
    }
    lastPositionMs_ = m;
  }
  if (p.playing() && !services_.incognito() && !loadedWindow_.empty()) {
    // Saves at most once every 30 s from here, as positions arrive far more often.
    if (!lastSnapshotAt_ || now() - *lastSnapshotAt_ >= std::chrono::milliseconds(30'000)) {
      lastSnapshotAt_ = now();
      spawn(persistSnapshot());
    }
  }
  // Asks for more tracks when five or fewer remain. The age is cut to whole seconds, so the last
  // recorded attempt must be at least 6 s old.
  if (remainingAfter(*idx) <= 5 && !autoContinuing_ && (nextBatch_ || waveMode_)) {
    if (!lastAutoContinueAt_ ||
        std::chrono::duration_cast<std::chrono::seconds>(now() - *lastAutoContinueAt_).count() > 5)
      spawn(autoContinue(*idx));
  }
  if (listenCountedIndex_ == idx) return;
  int64_t seconds =
      p.duration() ? p.duration()->count() / 1'000'000 : std::llround(track->duration_sec);
  if (listenedMs_ < listenThresholdMs(seconds)) return;
  // Marked before the incognito and placeholder checks, so a listen they reject is not examined
  // again at every later position.
  listenCountedIndex_ = idx;
  if (services_.incognito() || isPlaceholderTrackInfo(track->title, track->artist)) return;
  services_.recordListen(*track, seconds >= 1 ? static_cast<double>(seconds) : 30.0);
}

void PlayerController::onPlayingChanged(int index, bool playing) {
  if (!gate(index)) return;
  playingStream_.add(playing);
  mediaProcessingState(players_[index]->lastEvent());
  if (playing && players_[index]->currentIndex())
    prewarmNext(*players_[index]->currentIndex());
  else
    cancelPrewarm();
}

void PlayerController::onProcessingState(int index, ProcessingState s) {
  if (!gate(index)) return;
  if (s == ProcessingState::buffering || s == ProcessingState::loading) {
    // Keeps the first moment when buffering and loading alternate, so the logged time covers the
    // whole stall although the timer is set again with each state.
    if (!stallSince_) stallSince_ = now();
    stallTimer_ = kit::Timer::once(std::chrono::milliseconds(3500), [this] { checkStall(); });
    return;
  }
  stallTimer_.cancel();
  // Any other state ends the stall, but only ready logs a recovery: 5000 ms is logged, 2000 ms is
  // not.
  auto since = std::exchange(stallSince_, std::nullopt);
  if (since && s == ProcessingState::ready) {
    const auto stalled =
        std::chrono::duration_cast<std::chrono::milliseconds>(now() - *since).count();
    if (stalled >= 3500) logLine(fmt::format("stall_recovered {}ms", stalled));
  }
}

// Looks at the state again when the timer fires; a paused player that is buffering is not logged
// as stalled.
void PlayerController::checkStall() {
  auto& p = activePlayer();
  const auto s = p.state();
  if ((s == ProcessingState::buffering || s == ProcessingState::loading) && p.playing()) {
    logLine(fmt::format("audio_stall {}>3.5s {} pos={}s", processingStateName(s),
                        currentTrack_ ? trackKey(*currentTrack_) : "none",
                        p.position().count() / 1'000'000));
  }
}

void PlayerController::onPlaybackError(int index, const std::string& error) {
  if (!gate(index)) return;
  logLine(fmt::format("playback_error [{}]: {}", currentTrack_ ? trackKey(*currentTrack_) : "none",
                      error));
  services_.toast("Трек недоступен — пропускаю");
  skipFailedTrack(index);
}

// As the notice says, a track that cannot be played gives way to the next
// one: at most kFailedSkipLimit in a row, so a dead network does not run
// through the whole queue, and never in a room (the room decides what
// plays) or onto the same track again (repeat one).
void PlayerController::skipFailedTrack(int index) {
  NativeAudioPlayer& p = *players_[index];
  const std::optional<int> at = p.currentIndex();
  if (!at || room || failedSkipFrom_ == at || failedSkips_ >= kFailedSkipLimit) return;
  const std::optional<int> next = p.nextIndex();
  if (!next || *next == *at) return;
  failedSkipFrom_ = at;
  // onPosition sets this back to 0 once a track advances. If items 7, 8 and 9 fail in a row, each
  // is skipped, and a failure of 10 leaves playback there.
  ++failedSkips_;
  // After the failing call has returned: the skip supersedes its load.
  failedSkipTimer_ = kit::Timer::once(std::chrono::milliseconds(0), [this, index, from = *at] {
    spawn(skipAfterFailure(index, from));
  });
}

kit::Task<void> PlayerController::skipAfterFailure(int index, int from) {
  NativeAudioPlayer& p = *players_[index];
  // The timer and the spawned task run later; if the player has moved to another item or is no
  // longer active by then, the skip is dropped.
  if (!gate(index) || p.currentIndex() != from) co_return;
  // A failed first load never started playing; a failed advance still plays.
  const bool play = p.playing() || p.state() == ProcessingState::idle;
  logLine(fmt::format("skip_failed #{}", windowOffset_ + from));
  co_await p.seekToNext();
  // The active player can change during the seek, hence the second gate(). A player that was
  // paused stays paused on the next track.
  if (play && gate(index) && !p.playing()) co_await p.play();
}

void PlayerController::onDurationChanged(int index, std::optional<Micros> d) {
  if (!gate(index)) return;
  durationStream_.add(d);
  const auto idx = players_[index]->currentIndex();
  // The player's measured length replaces the one in the media item. durationMs_ follows only for
  // the current item, since the natural-end test relies on it.
  if (d && idx && *idx < static_cast<int>(mediaItems_.size())) {
    if (idx == currentWindowIndex_) durationMs_ = ms(*d);
    mediaItems_[*idx].durationMs = ms(*d);
    publishCurrentItem(*idx);
  }
}

// --- Sleep timer and diagnostics ------------------------------------------

void PlayerController::setSleepTimer(std::optional<kit::Duration> d) {
  // The timed and the counted sleep exclude each other: setting either clears both first. A null
  // duration just switches sleep off.
  sleepTimer_.cancel();
  sleepAfterTracks_.reset();
  sleepEndsAt_.reset();
  if (!d) return;
  sleepEndsAt_ = now() + *d;
  sleepTimer_ = kit::Timer::once(*d, [this] {
    sleepEndsAt_.reset();
    spawn(pause());
  });
}

void PlayerController::setSleepAfterTracks(std::optional<int> count) {
  sleepTimer_.cancel();
  sleepEndsAt_.reset();
  sleepAfterTracks_ = count;
}

std::string PlayerController::diagnostics() const {
  const auto pos = position();
  // Falls back to the track's own length, rounded to milliseconds: 183.5 s becomes 183500 ms, then
  // 183500000 microseconds.
  std::optional<Micros> dur = duration();
  if (!dur) {
    if (auto t = currentTrack(); t && t->duration_sec > 0)
      dur = Micros(std::llround(t->duration_sec * 1000) * 1000);
  }
  auto secs = [](Micros m) { return m.count() / 1'000'000.0; };
  std::string l1 =
      fmt::format("state={}/{} pos={}/{} speed={:.2f}x{}", view_.playing() ? "playing" : "paused",
                  processingStateName(view_.processingState()), formatLogTime(secs(pos), true),
                  formatLogTime(dur ? secs(*dur) : -1, dur.has_value()), activePlayer().speed(),
                  restorePending_ ? " restored=1" : "");
  std::string l2 = fmt::format("wave={} shuffle={} repeat={}{}", waveMode_ ? "on" : "off",
                               shuffle.value() ? "on" : "off", repeatModeName(),
                               services_.incognito() ? " incognito=on" : "");
  std::string l3 = fmt::format("queue={}+{} idx={} global={}", loadedWindow_.size(),
                               pending_.size(), currentIndex().value_or(-1), absoluteIndex());
  if (auto t = currentTrack()) l3 += " cur=" + trackKey(*t);
  std::string out = l1 + "\n" + l2 + "\n" + l3;
  const auto& lines = log_.lines();
  if (lines.empty()) return out;
  // Keeps the text near 850 bytes, with 16 set aside for the logs heading. Lines are taken whole,
  // newest first, up to the first that does not fit: a 200-byte head and 99-byte lines give 216 +
  // 6 * 100 = 816, so six are taken.
  std::size_t total = out.size() + 16;
  std::size_t taken = 0;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (total + it->size() + 1 > 850) break;
    total += it->size() + 1;
    ++taken;
  }
  if (taken == 0) return out;
  out += fmt::format("\nlogs({}/{}):\n", taken, lines.size());
  // The chosen lines are written oldest first, in log order.
  for (std::size_t k = lines.size() - taken; k < lines.size(); ++k) {
    out += lines[k];
    if (k + 1 < lines.size()) out += "\n";
  }
  return out;
}

}  // namespace zevo::ui
