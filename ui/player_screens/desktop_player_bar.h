#pragma once
// DesktopFullPlayer: the player bar at the bottom of the desktop main
// window. It binds to the process's playback controller once that exists
// (idle until then, with volume and mute kept locally), follows its media
// item and playback state, and repaints its progress layer, split fill and
// time pills through notifiers, so a position tick rebuilds nothing. The
// shown position advances in steps of the window controller's tick
// interval. Main thread only.

#include <functional>
#include <optional>

#include "contract/track.h"
#include "toolkit/async/listenable.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/base/desktop_nav_state.h"
#include "ui/shell/frame/shell_slots.h"

namespace zevo::ui {

struct DesktopPlayerBarOptions {
  DesktopNavState* nav = nullptr;  // must outlive the bar
  std::function<void()> openRoom;  // the listen-together button
};

kit::ViewPtr desktopPlayerBar(DesktopPlayerBarOptions options);

// The listen-together room the bar's "Слушать вместе" button shows: what
// notifies its changes, whether the user is in a room and the unread chat
// messages. The module that owns the room session installs the source;
// while none is installed the button shows no room. Main thread only.
using PlayerBarRoom = RoomIndicator;
std::function<PlayerBarRoom()>& playerBarRoomSource();

// The place beside play/pause for another module's control of the current
// track (the download button); empty or a null answer leaves it out.
using PlayerBarTrackControl = std::function<kit::ViewPtr(const core::Track&)>;
PlayerBarTrackControl& playerBarDownloadSlot();

}  // namespace zevo::ui
