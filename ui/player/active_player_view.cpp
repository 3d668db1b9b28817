// The restore-aware facade the player screens use as "the player".
#include "ui/player/player_controller.h"

namespace zevo::ui {

// --- ActivePlayerView -------------------------------------------------------

bool ActivePlayerView::playing() const {
  // A pending restore reports not playing, whatever the active player says.
  return !c_.restorePending_ && c_.activePlayer().playing();
}
kit::Stream<bool> ActivePlayerView::playingChanges() const {
  return c_.playingStream();
}
kit::Task<void> ActivePlayerView::play() {
  // While a restore is pending, the restored session is started through the controller rather than
  // the active player.
  if (c_.restorePending_)
    co_await c_.playRestored();
  else
    co_await c_.activePlayer().play();
}
kit::Task<void> ActivePlayerView::pause() {
  if (c_.restorePending_) {
    c_.pauseRestored();
    co_return;
  }
  co_await c_.activePlayer().pause();
  c_.scheduleSnapshot();
}
kit::Task<void> ActivePlayerView::seek(Micros position, std::optional<int> index) {
  // Any fade is cancelled first, on both paths, before the position changes.
  c_.cancelFade();
  if (c_.restorePending_) {
    c_.seekRestored(position, index);
    co_return;
  }
  co_await c_.activePlayer().seek(position, index);
  c_.scheduleSnapshot();
}
Micros ActivePlayerView::position() const {
  return c_.position();
}
bool ActivePlayerView::hasPrevious() const {
  if (c_.restorePending_) {
    if (!c_.restoredIndex_ || c_.loadedWindow_.empty()) return false;
    const RepeatMode m = c_.effectiveModeFor(c_.restoredIndex_);
    // Under repeat-all, index 0 of three tracks has a previous one, but a single track has none.
    // In other modes only the index counts: 0 gives false, 1 gives true.
    return (m == RepeatMode::all && c_.loadedWindow_.size() > 1) ||
           (m != RepeatMode::all && *c_.restoredIndex_ > 0);
  }
  return c_.activePlayer().previousIndex().has_value();
}
ProcessingState ActivePlayerView::processingState() const {
  if (c_.restorePending_) return c_.restoreLoad_ ? ProcessingState::loading : ProcessingState::idle;
  return c_.activePlayer().state();
}
std::optional<Micros> ActivePlayerView::duration() const {
  return c_.duration();
}
std::optional<int> ActivePlayerView::currentIndex() const {
  return c_.currentIndex();
}
RepeatMode ActivePlayerView::repeatMode() const {
  return c_.repeatMode();
}
kit::Task<void> ActivePlayerView::setSpeed(double speed) {
  // During a fade two players sound, so both get the speed. The fading one is set in a separate
  // task whose errors are dropped. Its lambda captures nothing: player and speed are parameters,
  // so they live in the coroutine's frame.
  if (c_.fadingPlayer_) {
    c_.spawn([](NativeAudioPlayer* p, double s) -> kit::Task<void> {
      try {
        co_await p->setSpeed(s);
      } catch (...) {
      }
    }(c_.fadingPlayer_, speed));
  }
  co_await c_.activePlayer().setSpeed(speed);
}

}  // namespace zevo::ui
