/*
 * Works out the room badge from the session and draws the button around it. roomButtonBadge makes
 * the decision and returns a plain value; button only draws that value and takes an absent badge
 * to mean no room. fullPlayerRoomButton nests one listenable builder inside another, so a change
 * of the state or of the unread count rebuilds the button, with both read again from the session.
 */
#include "ui/player_screens/full_player/room_button.h"

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/social/room_session.h"

namespace zevo::ui {

std::optional<RoomButtonBadge> roomButtonBadge(const std::optional<Json>& state, int unread) {
  if (!state) return std::nullopt;
  if (unread > 0) return RoomButtonBadge{unread >= 100 ? "99+" : std::to_string(unread), true};
  // A state that is set but has no usable list still yields a badge, "0", so the button keeps its
  // in-room look.
  std::size_t members = 0;
  if (state->is_object())
    if (auto it = state->find("members"); it != state->end() && it->is_array())
      members = it->size();
  return RoomButtonBadge{std::to_string(members), false};
}

namespace {

kit::ViewPtr button(const RoomButtonLook& l, const std::optional<RoomButtonBadge>& badge,
                    const std::string& tooltip, const std::function<void()>& onTap) {
  kit::BoxDecoration d;
  d.shape = kit::BoxShape::circle;
  d.color = badge ? l.tonal : kit::kTransparent;
  kit::ViewPtr glyph =
      kit::icon("groups", {.size = l.iconSize, .color = badge ? l.onTonal : l.icon});
  if (badge) {
    kit::BoxDecoration pill;
    pill.color = badge->unread ? l.primary : l.badge;
    pill.borderRadius = kit::BorderRadius::circular(8);
    kit::TextStyle t;
    t.size = 10;
    t.weight = 700;
    t.color = badge->unread ? l.onPrimary : l.onBadge;
    // At least 16 wide and exactly 16 high: with radius 8 a narrow label sits in a circle, and
    // wider text stretches it into a pill.
    kit::ViewPtr label = kit::constrained(
        {16, kit::kInfinity, 16, 16},
        kit::decorated(pill,
                       kit::padding(kit::EdgeInsets::symmetric(4, 0),
                                    kit::center(kit::text(badge->text, t, {.maxLines = 1})))));
    glyph = kit::stack({kit::padding(kit::EdgeInsets::only(6, 6, 8, 4), glyph),
                        kit::positioned({.top = 0, .right = 0}, label)},
                       kit::Alignment::center());
  }
  kit::ViewPtr body = kit::sizedBox(l.size, l.size, kit::decorated(d, kit::center(glyph)));
  kit::Gestures g;
  g.onTap = onTap;
  body = kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(g), body));
  return kit::keyed(kit::Key("full_player_room"), kit::tooltip(tooltip, body));
}

}  // namespace

kit::ViewPtr fullPlayerRoomButton(RoomSession& session, RoomButtonLook look, std::string tooltip,
                                  std::function<void()> onTap) {
  // The builders run again after this call has returned, so they capture a pointer; the session
  // must outlive the view.
  RoomSession* s = &session;
  return kit::listenableBuilder(session.state, [s, look, tooltip, onTap](kit::BuildContext&) {
    return kit::listenableBuilder(s->unreadCount, [s, look, tooltip, onTap](kit::BuildContext&) {
      return button(look, roomButtonBadge(s->state.value(), s->unreadCount.value()), tooltip,
                    onTap);
    });
  });
}

}  // namespace zevo::ui
