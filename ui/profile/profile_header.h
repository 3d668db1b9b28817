#pragma once
// The scrolling body of another user's page pushed over the window: the
// header (a wide one with banner, avatar and counters, or a compact card in
// a window under 460 px high), the bio, the actions row, the owner's
// sections in the owner's order (showcase, statistics, public playlists),
// the comment wall and the joined line. It calls no service and holds only
// the bio's expansion and the composer's text; the page binds every action.
// Main thread only.

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/async/listenable.h"
#include "toolkit/ui/foundation/geometry.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_records.h"

namespace zevo::ui {

// What the view reads of the window.
struct ProfileWindowMetrics {
  bool compact = false;  // under 460 px high
  bool phone = false;    // 405..599 wide, at least 700 high, text scale at most 1.02
  double sideInset = 16;
  double width = 0;         // the window's
  double contentWidth = 0;  // the window's, at most 640
};
ProfileWindowMetrics profileWindowMetrics(kit::Size window, double textScale);

// The banner's height, the avatar's diameter and the counters' lead for
// the wide header.
struct WideHeaderSizes {
  double banner = 150, avatar = 96, countersGap = 16, countersTop = 6;
};
WideHeaderSizes wideHeaderSizes(const ProfileWindowMetrics& m);

// m:ss of whole seconds (truncated): 0:00 for nothing.
std::string truncatedTrackLength(double seconds);
// Whether a bio is cut to four lines behind "ещё": more than 120 characters.
bool isLongBio(const std::string& bio);

struct ProfileHeaderInputs {
  UserProfile profile;
  nlohmann::json statsLayout;  // the owner's "stats_layout"
  nlohmann::json blockOrder;   // the owner's "block_order"
  const kit::ValueNotifier<bool>* listening = nullptr;
  std::optional<std::string> listeningArtwork;
  bool inRoom = false;
  bool friendBusy = false;
  double bottomInset = 72;
  std::function<void()> onShare;
  std::function<void()> onFriendAction;    // none: no friend button (the relation is not known)
  std::function<void()> onListenTogether;  // only while friends
  std::function<void()> onOpenFriends, onOpenFollowers, onOpenFollowing;
  std::function<void(const ProfileTrack&)> onPlayTrack;
  std::function<void(const ProfileTrack&)> onTrackMenu;  // none: no "Ещё"
  std::function<void(const ProfilePlaylistCard&)> onOpenPlaylist;
  std::function<void(const std::string& handle, const UserSummary&)> onOpenAuthor;
  std::function<void(std::string text)> onSendComment;
  std::function<void(const ProfileComment&)> onDeleteComment;
  std::function<void(const ProfileComment&, bool liked)> onToggleCommentLike;
  std::function<void()> onShowAllComments;
};

kit::ViewPtr profileHeader(ProfileHeaderInputs inputs);

}  // namespace zevo::ui
