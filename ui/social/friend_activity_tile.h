#pragma once
// One friend in the strips of friends' activity (the search page's "Сейчас
// слушают", the home page's shared wave): the avatar with a cover badge or
// a presence dot, the name, and what the friend is doing. Stateless; it
// calls no service. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/user_summary.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {

inline constexpr double kFriendTileWidth = 82;

// What the tile shows of a friend's raw object of the friends answer.
struct FriendActivity {
  UserSummary card;           // image addresses filtered
  std::optional<Json> track;  // the listened track as sent, not normalised
  bool listening = false;     // a track with a title that is not blank
  std::optional<std::string> artwork;
  std::string handle;  // "" when the friend cannot be opened
};
FriendActivity friendActivityOf(const Json& friendMap);

// `openProfile` gets the handle (only a tile with one reacts), `playTrack`
// the track object when the cover badge is tapped.
kit::ViewPtr friendActivityTile(const Json& friendMap,
                                std::function<void(std::string handle)> openProfile,
                                std::function<void(Json track)> playTrack);

}  // namespace zevo::ui
