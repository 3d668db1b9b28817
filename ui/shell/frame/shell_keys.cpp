/*
 * Turns key events into shell actions, playback calls and navigation. shellHandleKey filters in a
 * fixed order: routes above the shell, Escape, Ctrl or Meta shortcuts, then plain keys, which end
 * in handlePlaybackKey. shellHandleGlobalEscape covers Escape alone and answers false where it
 * leaves the key to others. Playback calls run detached, so a key's answer never waits for their
 * result.
 */
#include "ui/shell/frame/shell_keys.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "toolkit/ui/foundation/pointer_event.h"
#include "ui/base/app_revisions.h"

namespace zevo::ui {
namespace {

using kit::KeyPhase;
namespace keys = kit::keys;

inline constexpr std::uint32_t kKeyF = 'f', kKeyShiftF = 'F', kKeyK = 'k', kKeyB = 'b', kKeyM = 'm',
                               kSlash = '/', kSpace = ' ';

// Playback calls behind shortcuts: a failure is swallowed, the key still
// counts as handled.
kit::Task<void> ignoringFailure(kit::Task<void> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

void run(kit::Task<void> task) {
  kit::spawn(ignoringFailure(std::move(task)));
}

bool ctrlOrMeta(const kit::KeyEvent& e) {
  return e.modifiers & (kit::kModControl | kit::kModMeta);
}
bool alt(const kit::KeyEvent& e) {
  return e.modifiers & kit::kModAlt;
}
bool shift(const kit::KeyEvent& e) {
  return e.modifiers & kit::kModShift;
}

// Undoes one layer per press: quick results, then the search text, then the search focus. The two
// search steps are skipped on a detail page or with the player expanded, where the press goes back
// instead.
bool handleEscape(ShellKeyTarget& shell, const kit::KeyEvent& e) {
  if (e.phase != KeyPhase::down) return false;
  if (shell.quickResultsOpen()) {
    shell.resetQuickResults();
    return true;
  }
  const DesktopNavState& nav = shell.nav();
  if (!nav.playerExpanded && !isDetailTab(nav.tab)) {
    if (shell.searchHasText()) {
      shell.clearSearch();
      return true;
    }
    if (shell.searchFocused()) {
      shell.focusShell();
      return true;
    }
    return false;
  }
  shell.nav().goBack();
  return true;
}

bool handlePlaybackKey(ShellPlayback& p, const kit::KeyEvent& e) {
  const bool down = e.phase == KeyPhase::down;
  switch (e.key) {
    case kSpace:
      // Held Space must not flip playback again and again, so a repeat is left unhandled; M does
      // the same for mute.
      if (!down) return false;
      run(p.playing() ? p.pause() : p.play());
      return true;
    case keys::kUp:
    case keys::kDown:
      // There is no check for the first press here: a held arrow keeps stepping the volume, and
      // likewise the position below.
      run(p.setVolume(volumeStep(p.volume(), e.key == keys::kUp)));
      return true;
    case keys::kLeft:
    case keys::kRight: {
      const bool forward = e.key == keys::kRight;
      const auto track = p.currentTrack();
      const auto target =
          seekTarget(p.position(), p.duration(), track ? track->duration_sec : 0, forward);
      // Raised for each step back, even when the target stays at 0, and before the seek is
      // started.
      if (!forward) bump(rewindSignal());
      run(p.seek(target));
      return true;
    }
    case kKeyM:
      if (!down) return false;
      run(p.toggleMute());
      return true;
    default:
      return false;
  }
}

}  // namespace

bool isDetailTab(DesktopNavTab tab) {
  switch (tab) {
    case DesktopNavTab::player:
    case DesktopNavTab::userProfile:
    case DesktopNavTab::artist:
    case DesktopNavTab::sharedPlaylist:
    case DesktopNavTab::album:
    case DesktopNavTab::collection:
      return true;
    default:
      return false;
  }
}

ShellPlayback::Micros seekTarget(ShellPlayback::Micros position,
                                 std::optional<ShellPlayback::Micros> playerDuration,
                                 double trackDurationSec, bool forward) {
  using Micros = ShellPlayback::Micros;
  std::optional<Micros> duration = playerDuration;
  if (!duration && std::isfinite(trackDurationSec) && trackDurationSec > 0) {
    // A track of 215.4 s becomes 215,400 ms; zero, negative and non-finite lengths leave the
    // duration unknown, so a forward step then has no upper limit.
    duration = std::chrono::milliseconds(std::llround(trackDurationSec * 1000));
  }
  // With a 180 s track, forward from 178 s gives 183 and is cut to 180; back from 3 s gives -2 and
  // is raised to 0.
  Micros target = forward ? position + kSeekStep : position - kSeekStep;
  if (target < Micros(0)) target = Micros(0);
  if (duration && target > *duration) target = *duration;
  return target;
}

double volumeStep(double volume, bool up) {
  // std::clamp would let a NaN through, so a non-finite volume counts as silence: up gives 0.05,
  // down gives 0.
  if (!std::isfinite(volume)) volume = 0;
  return std::clamp(volume + (up ? kVolumeStep : -kVolumeStep), 0.0, 1.0);
}

bool shellHandleKey(ShellKeyTarget& shell, const kit::KeyEvent& e) {
  if (e.phase == KeyPhase::up) return false;
  // Counts as activity even when the key turns out to be unhandled, so it stands before the other
  // checks.
  shell.markActivity();
  const bool down = e.phase == KeyPhase::down;
  // Must come before the current-route check, which would otherwise return while a dialog is open
  // and leave it there.
  if (e.key == keys::kEscape && down && shell.canPopRoute()) {
    shell.popRoute();
    return true;
  }
  if (!shell.shellRouteCurrent()) return false;
  const bool textFocused = shell.textFocused();
  if (e.key == keys::kEscape) return handleEscape(shell, e);
  // Handled ahead of the text check so that these two also work while typing in a field.
  if ((e.key == kKeyK || e.key == kKeyB) && ctrlOrMeta(e) && !alt(e)) {
    if (!down) return false;
    if (e.key == kKeyK) {
      shell.openSearchField();
    } else {
      kit::spawn(shell.nav().toggleNavHidden());
    }
    return true;
  }
  // With a text focused, Space, the arrows, M, F and the slash belong to the field, so they go
  // back unhandled.
  if (textFocused || ctrlOrMeta(e) || alt(e)) return false;
  if (e.key == kSlash && down && !shift(e)) {
    shell.openSearchField();
    return true;
  }
  // When no full player opens, F falls through to the playback keys, which have no case for it,
  // and ends unhandled.
  if ((e.key == kKeyF || e.key == kKeyShiftF) && down && shell.openFullPlayer()) return true;
  ShellPlayback* playback = shell.playback();
  if (!playback) return false;
  return handlePlaybackKey(*playback, e);
}

bool shellHandleGlobalEscape(ShellKeyTarget& shell, const kit::KeyEvent& e) {
  if (e.key != keys::kEscape || e.phase != KeyPhase::down) return false;
  // With something to close above the shell, the key is left alone here; shellHandleKey is the one
  // that pops routes.
  if (!shell.mounted() || shell.canPopRoute() || !shell.shellRouteCurrent()) return false;
  if (shell.quickResultsOpen()) {
    shell.resetQuickResults();
    // One press both closes the results and leaves the field here, while handleEscape only closes
    // them.
    if (shell.searchFocused()) shell.focusShell();
    return true;
  }
  if (shell.searchFocused()) {
    shell.focusShell();
    return true;
  }
  const DesktopNavState& nav = shell.nav();
  if (nav.playerExpanded || isDetailTab(nav.tab)) {
    shell.nav().goBack();
    return true;
  }
  return false;
}

}  // namespace zevo::ui
