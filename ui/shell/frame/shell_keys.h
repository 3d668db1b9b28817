#pragma once
// The main shell's keyboard: the shortcuts of its own focus (handleKey) and
// the window-wide Escape handler that runs before any focused field
// (handleGlobalEscape). Both read the shell's state at the moment of the
// key through ShellKeyTarget and hold none of their own. Main thread only.

#include "toolkit/ui/foundation/key_event.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/shell/frame/shell_playback.h"

namespace zevo::ui {

inline constexpr double kVolumeStep = 0.05;
inline constexpr ShellPlayback::Micros kSeekStep = std::chrono::seconds(5);

// What the key handlers read and do; the main shell implements it.
class ShellKeyTarget {
 public:
  virtual ~ShellKeyTarget() = default;
  virtual bool mounted() const = 0;
  // A dialog or a page pushed above the shell can be closed.
  virtual bool canPopRoute() const = 0;
  virtual void popRoute() = 0;
  // Nothing is open above the shell's own route.
  virtual bool shellRouteCurrent() const = 0;
  // The focused node is an editable text or lies inside one.
  virtual bool textFocused() const = 0;
  virtual bool quickResultsOpen() const = 0;
  virtual void resetQuickResults() = 0;
  // The search field's text or the navigation query is not empty.
  virtual bool searchHasText() const = 0;
  virtual void clearSearch() = 0;
  virtual bool searchFocused() const = 0;
  // Takes the focus from the search field and gives it to the shell.
  virtual void focusShell() = 0;
  // Ctrl+K: from the player tab opens the search tab and focuses the field
  // after the next frame; elsewhere focuses the field at once.
  virtual void openSearchField() = 0;
  virtual DesktopNavState& nav() = 0;
  virtual void markActivity() = 0;
  // Null until the playback controller exists.
  virtual ShellPlayback* playback() = 0;
  // Opens the full-screen player; false when there is none to open.
  virtual bool openFullPlayer() { return false; }
};

// player, userProfile, artist, sharedPlaylist, album, collection: Escape
// goes back from them.
bool isDetailTab(DesktopNavTab tab);

// The shell focus's key handler; true when handled.
bool shellHandleKey(ShellKeyTarget& shell, const kit::KeyEvent& e);
// The window-wide Escape handler; true when it acted.
bool shellHandleGlobalEscape(ShellKeyTarget& shell, const kit::KeyEvent& e);

// The seek target of one arrow step: 5 s back or forward from `position`,
// never below 0 and, when a duration is known, never past it. Without a
// player duration the track's duration (seconds, above 0) counts, in whole
// milliseconds.
ShellPlayback::Micros seekTarget(ShellPlayback::Micros position,
                                 std::optional<ShellPlayback::Micros> playerDuration,
                                 double trackDurationSec, bool forward);
// The volume of one arrow step, clamped to 0..1.
double volumeStep(double volume, bool up);

}  // namespace zevo::ui
