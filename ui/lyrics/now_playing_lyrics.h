#pragma once
// The now-playing page's lyrics column: whether the playing track has
// lyrics to show and the column's motion (0 closed … 1 open). A track
// change keeps an open column for 260 ms while its lyrics load, so a quick
// answer never makes it blink; a failed load closes it. The next queued
// track's lyrics are fetched ahead. Every late answer is checked against
// the track shown now. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/async/subscription.h"
#include "toolkit/async/task.h"
#include "toolkit/async/timer.h"
#include "toolkit/ui/animation/animation_controller.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/lyrics/lyrics_fetch.h"

namespace zevo::ui {

// Not instrumental, and a plain text or a synced line that is not blank.
bool hasLyricsToShow(const OptLyrics& answer);

class NowPlayingLyrics {
 public:
  struct Hooks {
    std::function<bool()> mounted;
    std::function<void()> rebuild;
    // The player's current track, and the track after it in the loaded
    // window (none at the end).
    std::function<std::optional<core::Track>()> currentTrack;
    std::function<std::optional<core::Track>()> nextTrack;
  };
  NowPlayingLyrics(kit::FrameScheduler& scheduler, Hooks hooks);
  ~NowPlayingLyrics();

  // Follows the current track; `initial` at the page's start (no
  // animation, no rebuild).
  void syncTrack(bool initial = false);
  bool shown() const { return show_; }
  // The column's open share on the size curve and on the fade curve; the
  // ends at once while animations are off.
  double size() const;
  double fade() const;
  const kit::Listenable& motion() const { return *motion_; }

 private:
  kit::Task<void> loadLyricsState(std::string key, core::Track track);
  void lyricsForCurrent();
  void setShown(bool show);
  void animate(bool initial);
  static bool animationsOff();

  Hooks hooks_;
  std::optional<std::string> key_;
  bool show_ = false;
  kit::Timer grace_;
  std::unique_ptr<kit::AnimationController> motion_;
  kit::Subscription revisionSub_;
  kit::TaskScope tasks_;
};

}  // namespace zevo::ui
