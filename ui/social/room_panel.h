#pragma once
// The listen-together room on the desktop: without a room a landing that
// creates one or joins one by code; in a room a header (members, leave or
// close), and the tabs "Очередь" (members, friends to invite, the room's
// queue from the current item on), "Чат" and "+ Трек" (favourites to add).
// Follows the session's state and unread count. Shown as the together
// tab's page and in the shell's "Слушать вместе" dialog. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "toolkit/ui/widgets/view.h"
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
  bool loadOnOpen = true;  // off under the headless test binding
};

class RoomPanel : public kit::StatefulView {
 public:
  explicit RoomPanel(RoomPanelDeps d) : deps(std::move(d)) {}
  RoomPanelDeps deps;
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr roomPanel(RoomPanelDeps deps);
// The panel in the shell's dialog (460 wide).
void showRoomPanelDialog(kit::BuildContext& ctx, RoomPanelDeps deps);

// The queue rows the room tab lists: from the current index (clamped) on,
// at most 40, as absolute indexes.
std::vector<int> roomQueueRows(const Json& state);
// "Чат", with the unread count in parentheses above 0.
std::string roomChatTabLabel(int unread);

}  // namespace zevo::ui
