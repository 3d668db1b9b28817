#pragma once
// The full-screen player's listen-together button: plain outside a room;
// in a room a filled tonal button under a badge with the members' count,
// or the unread chat messages' count on the primary colour. It follows the
// room session's state and unread count; a press opens the room.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/foundation/color.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

class RoomSession;

struct RoomButtonBadge {
  std::string text;
  bool unread = false;  // on the primary colour
  bool operator==(const RoomButtonBadge&) const = default;
};
// None outside a room; the unread count ("99+" from 100), else the number
// of entries of the room's "members" (0 when it is not a list).
std::optional<RoomButtonBadge> roomButtonBadge(const std::optional<Json>& state, int unread);

struct RoomButtonLook {
  double size = 44, iconSize = 24;
  kit::Color icon, tonal, onTonal, primary, onPrimary, badge, onBadge;
};

kit::ViewPtr fullPlayerRoomButton(RoomSession& session, RoomButtonLook look, std::string tooltip,
                                  std::function<void()> onTap);

}  // namespace zevo::ui
