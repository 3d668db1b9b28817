#pragma once
// The track menu of a row, opened as a bottom sheet at most 560 px wide
// that may grow to the view's height: play next, add to the queue, the
// caller's extra entries, and the removal entry when the caller gives one.
// Pages with a fuller menu install its builder once. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "contract/track.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

struct TrackMenuAction {
  std::string icon;   // the icon font's ligature name; may be empty
  std::string label;  // already translated
  std::function<void()> action;
};

class DesktopNavState;

struct TrackMenuRequest {
  core::Track track;
  // The shell's navigation state where the menu was opened (set by the
  // opener hook); null outside the shell.
  DesktopNavState* nav = nullptr;
  std::function<void()> onRemove;          // none: no removal entry
  std::optional<std::string> removeLabel;  // default "Убрать из плейлиста"
  std::vector<TrackMenuAction> extraActions;
};

// One entry as the sheet lists it; choosing it closes the sheet, then runs
// the action.
struct TrackMenuEntry {
  std::string label;
  std::function<void()> action;
  bool destructive = false;  // drawn in the error colour
};

// The entries of the basic menu, in order.
std::vector<TrackMenuEntry> trackMenuEntries(const TrackMenuRequest& request);

// Builds the sheet's content; `close` pops the sheet.
using TrackMenuBuilder = std::function<kit::ViewPtr(kit::BuildContext&, const TrackMenuRequest&, std::function<void()> close)>;
// The library's full menu replaces the basic one; empty restores it.
void setTrackMenuBuilder(TrackMenuBuilder builder);

// Runs in showTrackMenu with the opening context before the sheet opens
// (the full menu notes the shell's navigation state there).
std::function<void(kit::BuildContext& opener, TrackMenuRequest& request)>& trackMenuOpenerHook();

// Opens the sheet and returns at once; nothing happens without a navigator.
void showTrackMenu(kit::BuildContext& ctx, TrackMenuRequest request);

}  // namespace zevo::ui
