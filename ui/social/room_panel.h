#pragma once
// The listen-together room on the desktop: without a room a landing that
// creates one or joins one by code; in a room a header (members, leave or
// close), and the tabs "Очередь" (members, friends to invite, the room's
// queue from the current item on), "Чат" and "+ Трек" (favourites to add).
// Follows the session's state and unread count. Shown as the together
// tab's page and in the shell's "Слушать вместе" dialog. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/user_summary.h"
#include "ui/service/api_client.h"
#include "ui/social/room_session.h"

namespace zevo::ui {

struct RoomPanelDeps {
  RoomSession* session = nullptr;
  ApiClient* api = nullptr;
  bool inDialog = false;
  std::function<void()> close;  // the dialog's close; empty on the page
  // Favourites for the add-track tab; empty: none offered.
  std::function<kit::Task<std::vector<core::Track>>()> favourites;
  // Tracks for the add-track tab's search ("all" providers); empty: none.
  std::function<kit::Task<std::vector<core::Track>>(std::string query)> search;
  bool loadOnOpen = true;  // off under the headless test binding
  // The together sheet: a header of its own, the search after 320 ms
  // (300 on the panel) and 30 favourites (25); it opens at `initialTab`.
  bool sheet = false;
  int initialTab = 0;
};

class RoomPanel : public kit::StatefulView {
 public:
  explicit RoomPanel(RoomPanelDeps d) : deps(std::move(d)) {}
  RoomPanelDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr roomPanel(RoomPanelDeps deps);
// The panel in the shell's dialog, whose frame follows the room: at most
// 460 wide without one, at most 680 × 620 in one.
struct RoomDialogLimits {
  double width = 460;
  std::optional<double> height;
};
RoomDialogLimits roomDialogLimits(bool inRoom);
void showRoomPanelDialog(kit::BuildContext& ctx, RoomPanelDeps deps);

// The together sheet over `ctx`: the landing while there is no room, else
// the room at `tab` in a sheet dragged between half and 94 % of the height.
void showTogetherSheet(kit::BuildContext& ctx, RoomPanelDeps deps, int tab = 0);

// The friends the room tab offers to invite: with a handle, not a member
// by id nor, when they have one, by username; at most 8 in list order.
std::vector<UserSummary> invitableFriends(const std::vector<UserSummary>& friends,
                                          const Json& state);

// The queue rows the room tab lists: from the current index (clamped) on,
// at most 40, as absolute indexes.
std::vector<int> roomQueueRows(const Json& state);
// "Чат", with the unread count in parentheses above 0.
std::string roomChatTabLabel(int unread);

}  // namespace zevo::ui
