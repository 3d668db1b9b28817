/*
 * Keeps track of whether the lyrics column is open and runs the animation between its two states.
 * syncTrack settles show_ from the lyrics cache when it can and otherwise spawns loadLyricsState.
 * That task, the grace timer and the revision listener all go through setShown, which flips show_,
 * rebuilds the page and starts the motion. key_ holds the track last synced, and results that come
 * after a wait are compared with it before they may change show_.
 */
#include "ui/lyrics/now_playing_lyrics.h"

#include <chrono>

#include "toolkit/ui/animation/curves.h"
#include "ui/base/memory_profile.h"
#include "ui/base/ui_preferences.h"
#include "ui/common/helpers/track_match_key.h"
#include "ui/common/matching/text_match.h"

namespace zevo::ui {
namespace {

using namespace std::chrono_literals;

const kit::CurvePtr& sizeIn() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.22, 1.0, 0.36, 1.0);
  return c;
}
const kit::CurvePtr& fadeIn() {
  // Stays at 0 until the controller passes 0.14, about 34 ms into a 240 ms opening, so the size
  // starts to grow before the fade does.
  static const kit::CurvePtr c =
      std::make_shared<kit::Interval>(0.14, 1.0, kit::curves::easeOutCubic());
  return c;
}
const kit::CurvePtr& out() {
  static const kit::CurvePtr c = std::make_shared<kit::Cubic>(0.55, 0.055, 0.675, 0.19);
  return c;
}

}  // namespace

bool hasLyricsToShow(const OptLyrics& answer) {
  if (!answer || answer->result.instrumental) return false;
  if (!trimText(answer->result.plain).empty()) return true;
  for (const auto& l : answer->result.synced)
    if (!trimText(l.text).empty()) return true;
  return false;
}

NowPlayingLyrics::NowPlayingLyrics(kit::FrameScheduler& scheduler, Hooks hooks)
    : hooks_(std::move(hooks)),
      motion_(std::make_unique<kit::AnimationController>(scheduler, 240ms, 190ms)) {
  revisionSub_ = lyricsRevision().listen([this] { lyricsForCurrent(); });
}

NowPlayingLyrics::~NowPlayingLyrics() {
  // The listener, the timer and the load task all use `this`, so they are stopped before the
  // members go.
  revisionSub_.cancel();
  grace_.cancel();
  tasks_.cancel();
}

bool NowPlayingLyrics::animationsOff() {
  return uiPreferences().animationQuality.value() == kit::AnimationQuality::off;
}

// While closing, size() and fade() read the same curve and shrink together. It is steep near 1, so
// the column gives way quickly and settles slowly.
double NowPlayingLyrics::size() const {
  const double v = motion_->value();
  return motion_->status() == kit::AnimationStatus::reverse ? out()->transform(v)
                                                            : sizeIn()->transform(v);
}

double NowPlayingLyrics::fade() const {
  const double v = motion_->value();
  return motion_->status() == kit::AnimationStatus::reverse ? out()->transform(v)
                                                            : fadeIn()->transform(v);
}

void NowPlayingLyrics::syncTrack(bool initial) {
  const std::optional<core::Track> track =
      hooks_.currentTrack ? hooks_.currentTrack() : std::nullopt;
  std::optional<std::string> key;
  if (track) key = trackMatchKey(*track);
  // A repeated call for the same track ends here and leaves its grace timer and load running.
  if (key == key_) return;
  key_ = key;
  grace_.cancel();
  const bool before = show_;
  if (!track) {
    show_ = false;
  } else if (OptLyrics cached = cachedLyrics(*track)) {
    show_ = hasLyricsToShow(cached);
  } else {
    if (!show_ || animationsOff() || isTestBinding()) {
      show_ = false;
    } else {
      // Kept open a moment: lyrics that come quickly never close it.
      grace_ = kit::Timer::once(260ms, [this, k = *key, t = *track] {
        // A cached answer means the load has its result, so the timer leaves the decision to it.
        if (!hooks_.mounted() || key_ != k || cachedLyrics(t) || !show_) return;
        setShown(false);
      });
    }
    tasks_.spawn(loadLyricsState(*key, *track));
  }
  animate(initial);
  // The next track's lyrics, ready when it starts.
  if (!isTestBinding() && hooks_.nextTrack)
    if (std::optional<core::Track> next = hooks_.nextTrack(); next && !cachedLyrics(*next))
      tasks_.spawn([](core::Track t) -> kit::Task<void> {
        // The track is a parameter, not a capture, because the coroutine outlives the lambda
        // object. A failed prefetch is dropped; syncTrack asks again when that track starts.
        try {
          co_await fetchLyrics(t);
        } catch (...) {
        }
      }(*next));
  // show_ was written directly above, without setShown, so the rebuild is done here.
  if (!initial && before != show_ && hooks_.mounted()) hooks_.rebuild();
}

kit::Task<void> NowPlayingLyrics::loadLyricsState(std::string key, core::Track track) {
  OptLyrics answer;
  try {
    answer = co_await fetchLyrics(track);
  } catch (...) {
    grace_.cancel();
    if (hooks_.mounted() && key_ == key && show_) setShown(false);
    co_return;
  }
  grace_.cancel();
  if (!hooks_.mounted() || key_ != key) co_return;
  setShown(hasLyricsToShow(answer));
}

void NowPlayingLyrics::lyricsForCurrent() {
  const std::optional<core::Track> track =
      hooks_.currentTrack ? hooks_.currentTrack() : std::nullopt;
  // Reads the cache only and starts no fetch; a track without a cached answer counts as having
  // nothing to show.
  const bool show = track && hasLyricsToShow(cachedLyrics(*track));
  if (hooks_.mounted()) setShown(show);
}

void NowPlayingLyrics::setShown(bool show) {
  if (show == show_) return;
  show_ = show;
  hooks_.rebuild();
  animate(false);
}

void NowPlayingLyrics::animate(bool initial) {
  const kit::AnimationQuality q = uiPreferences().animationQuality.value();
  if (initial || q == kit::AnimationQuality::off) {
    motion_->setValue(show_ ? 1 : 0);
    return;
  }
  const bool smooth = q == kit::AnimationQuality::smooth;
  motion_->setDuration(smooth ? 240ms : 130ms);
  motion_->setReverseDuration(smooth ? 190ms : 100ms);
  const kit::AnimationStatus s = motion_->status();
  if (show_) {
    // A run already heading the right way, or finished, is not started again.
    if (s == kit::AnimationStatus::forward || motion_->value() >= 1) return;
    motion_->forward();
  } else {
    if (s == kit::AnimationStatus::reverse || motion_->value() <= 0) return;
    motion_->reverse();
  }
}

}  // namespace zevo::ui
