// Crossfade: the next track is prepared on the idle player shortly before
// the current one ends, started silently, made active, and the two volumes
// follow an equal-power ramp (cos/sin) on a 50 ms timer.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/player/player_controller.h"
#include "ui/player/player_util.h"

namespace zevo::ui {
namespace {
using player_util::errorText;
using player_util::now;
}  // namespace

// Runs for each position report of either player and drives the fade in two phases: preparation
// once the remaining time is at most the fade length plus 4 s, the switch once it is at most the
// fade length. With crossfadeSeconds_ = 6 that means 10000 ms and 6000 ms before the end.
void PlayerController::checkCrossfade(int index, Micros position) {
  if (!gate(index)) return;
  if (seekNearEnd_) return;
  if (lastSeekAt_ && now() - *lastSeekAt_ < std::chrono::milliseconds(900)) return;
  if (crossfadeSeconds_ <= 0 || repeatOneKey_ || room) return;
  auto& p = activePlayer();
  if (!p.playing() || !p.duration()) return;
  const int64_t durMs = p.duration()->count() / 1000;
  // Both sides are whole seconds and the test is strict: a 6 s fade needs a track of at least 19
  // s, since 18 < 18 fails.
  if (!(3 * crossfadeSeconds_ < durMs / 1000)) return;
  const auto i = p.currentIndex();
  if (!i || *i < 0 || *i + 1 >= static_cast<int>(loadedWindow_.size())) return;
  const int64_t remaining = durMs - position.count() / 1000;
  if (remaining < 0) return;
  const bool heldForThis =
      xfadePrepared_ && xfadeGeneration_ == queueGeneration_ && xfadeIndex_ == *i;
  if (remaining <= crossfadeSeconds_ * 1000LL + 4000 && !xfadePreparing_ && !xfadePrepared_ &&
      !crossfadeTicker_.active() && !heldForThis) {
    spawn(prepareCrossfade(*i));
  } else if (remaining <= crossfadeSeconds_ * 1000LL && heldForThis && !crossfadeTicker_.active()) {
    spawn(crossfadeToNext(*i));
  }
}

kit::Task<void> PlayerController::prepareCrossfade(int i) {
  xfadePreparing_ = true;
  const int g = queueGeneration_;
  // Keeps up to four earlier tracks in front of the current one. With i = 10 the copy starts at 6,
  // so the incoming track 11 sits at index 5 of the other player.
  const int start = std::max(i - 4, 0);
  std::vector<Track> window(loadedWindow_.begin() + start, loadedWindow_.end());
  auto& other = otherPlayer();
  try {
    co_await other.pause();
    co_await other.setVolume(0);
    other.setLoopMode(RepeatMode::off);
    co_await other.setSpeed(activePlayer().speed());
    co_await other.load(window, Micros(0), i + 1 - start);
    // The load can take a while. If the queue, the current item or the playing flag changed
    // meanwhile, xfadePrepared_ stays false and crossfadeToNext will not use this load.
    if (g == queueGeneration_ && activePlayer().playing() && activePlayer().currentIndex() == i) {
      const Track incoming = window[i + 1 - start];
      spawn(applyEq(incoming, 1 - activeIndex_));
      spawn(fetchTrackGain(incoming));
      xfadeGeneration_ = g;
      xfadeIndex_ = i;
      xfadeOffset_ = start;
      xfadeWindow_ = std::move(window);
      xfadeNext_ = i + 1 - start;
      xfadePrepared_ = true;
    }
  } catch (...) {
  }
  xfadePreparing_ = false;
}

kit::Task<void> PlayerController::crossfadeToNext(int i) {
  if (!(xfadePrepared_ && xfadeGeneration_ == queueGeneration_ && xfadeIndex_ == i) ||
      crossfadeTicker_.active())
    co_return;
  xfadePrepared_ = false;
  const int g = xfadeNext_;
  if (g < 0 || g >= static_cast<int>(xfadeWindow_.size())) co_return;
  // The window as it is now: tracks that were moved in after the preparation
  // stay in the queue (the other player gets them appended below).
  std::vector<Track> window(loadedWindow_.begin() + xfadeOffset_, loadedWindow_.end());
  // Tracks appended since the preparation are the surplus at the end: 30 prepared and 55 now gives
  // the last 25, which the other player has not loaded yet.
  std::vector<Track> missing;
  if (window.size() > xfadeWindow_.size())
    missing.assign(window.begin() + xfadeWindow_.size(), window.end());
  // Must come before currentTrack_, listenedMs_ and durationMs_ are overwritten below, as the
  // outcome belongs to the outgoing track.
  reportListenOutcome(true);
  auto ramp = std::make_shared<Ramp>();
  ramp->oldIndex = activeIndex_;
  // Kept because currentTrack_ soon names the incoming track, while each ramp step still sets the
  // old player's volume for its own track.
  ramp->outgoing = currentTrack_;
  NativeAudioPlayer* oldPlayer = &activePlayer();
  // The fading player ends with its track: it must not advance on its own
  // (nor wrap with repeat all) into a second copy of what comes next.
  oldPlayer->setLoopMode(RepeatMode::off);
  if (auto oi = oldPlayer->currentIndex())
    spawn(oldPlayer->removeSources(*oi + 1, static_cast<int>(oldPlayer->sources().size())));
  // From here gate() lets the events of the incoming player through and drops those of the fading
  // one, so the old track's end is not taken for an index change.
  activeIndex_ = 1 - activeIndex_;
  ramp->newIndex = activeIndex_;
  fadingPlayer_ = oldPlayer;
  // Keeps absolute positions stable when the window start moves. With offset 50, i = 10 and a
  // start of 6, the incoming track was 50 + 11 = 61 and is now 56 + 5 = 61.
  windowOffset_ += xfadeOffset_;
  loadedWindow_ = window;
  mediaItems_.clear();
  for (const auto& t : loadedWindow_) mediaItems_.push_back(toMediaItem(t));
  const Track incoming = loadedWindow_[g];
  currentWindowIndex_ = g;
  // Set here so that an index event repeating g is not handled as another track change by
  // onIndexChanged.
  lastSeenIndex_ = g;
  currentTrack_ = incoming;
  listenedMs_ = 0;
  lastPositionMs_ = 0;
  durationMs_ = std::llround(incoming.duration_sec * 1000);
  outcomeReported_ = false;
  userSkip_ = false;
  listenCountedIndex_.reset();
  lastSeekAt_.reset();
  seekNearEnd_ = false;
  if (upNextCount_ > 0) --upNextCount_;
  activeFade_ = 0;
  otherFade_ = 1;
  spawn(applyEq(incoming, activeIndex_));
  eqRevision.set(eqRevision.value() + 1);
  // Awaited before play() is spawned below, so the incoming track starts silent.
  co_await applyPlayerVolume(activeIndex_, incoming, 0.0);
  spawn(fetchTrackGain(incoming));
  if (!missing.empty()) {
    try {
      co_await activePlayer().addSources(std::move(missing));
    } catch (...) {
    }
  }
  publishCurrentItem(g);
  publishQueue();
  syncFromActivePlayer();
  scheduleSnapshot();
  spawn(applyRepeatMode());
  spawn(extendLoadedWindow(g));
  prewarmNext(g);
  spawn([](NativeAudioPlayer& p, PlayerController& c) -> kit::Task<void> {
    try {
      co_await p.play();
    } catch (...) {
      c.logLine(fmt::format("xfade_play_err: {}", errorText(std::current_exception())));
    }
  }(activePlayer(), *this));
  // The ramp is held between 0.5 s and 12 s: a setting of 20 s fades over 12000 ms.
  ramp->lengthMs = std::clamp<int64_t>(crossfadeSeconds_ * 1000LL, 500, 12000);
  ramp->start = now();
  ramp_ = ramp;
  crossfadeTicker_ =
      kit::Timer::periodic(std::chrono::milliseconds(50), [this](int64_t) { crossfadeStep(); });
}

void PlayerController::crossfadeStep() {
  auto ramp = ramp_;
  if (!ramp || ramp->finished) return;
  const int64_t elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(now() - ramp->start).count();
  const double t = std::clamp(static_cast<double>(elapsed) / ramp->lengthMs, 0.0, 1.0);
  auto& fresh = *players_[ramp->newIndex];
  // The ramp also ends early when the incoming player is not playing, for example after a pause;
  // it then goes straight to the final volumes.
  if (t < 1 && fresh.playing()) {
    // Volume calls may outlast the 50 ms tick. Skipping ticks until they return keeps steps from
    // overlapping; t comes from the clock, so the ramp does not get longer.
    if (ramp->inFlight) return;
    ramp->inFlight = true;
    // The squares of the two factors add up to 1; halfway both are about 0.707.
    otherFade_ = std::cos(t * std::numbers::pi / 2);
    activeFade_ = std::sin(t * std::numbers::pi / 2);
    spawn(
        [](PlayerController& c, std::shared_ptr<Ramp> r, double out, double in) -> kit::Task<void> {
          co_await c.applyPlayerVolume(r->oldIndex, r->outgoing, out, true);
          co_await c.applyPlayerVolume(r->newIndex, c.currentTrack(), in, true);
          r->inFlight = false;
          // A step still in flight when the ramp ends could write its partial volume after the
          // final one, so it sets full volume again, provided its player is still active.
          if (r->finished && c.activeIndex_ == r->newIndex)
            co_await c.applyPlayerVolume(r->newIndex, c.currentTrack(), 1.0, true);
        }(*this, ramp, otherFade_, activeFade_));
    return;
  }
  ramp->finished = true;
  crossfadeTicker_.cancel();
  activeFade_ = 1;
  otherFade_ = 0;
  fadingPlayer_ = nullptr;
  ramp_.reset();
  spawn(finishCrossfade(ramp->newIndex));
  (void)ramp;
}

// newIndex is a player slot, not a window index. The volume is applied once more without
// skipEnhancer, which the ramp steps had set, and then the faded player is stopped; a failing stop
// is ignored.
kit::Task<void> PlayerController::finishCrossfade(int newIndex) {
  co_await applyPlayerVolume(newIndex, currentTrack(), 1.0);
  try {
    co_await players_[1 - newIndex]->stop();
  } catch (...) {
  }
}

}  // namespace zevo::ui
