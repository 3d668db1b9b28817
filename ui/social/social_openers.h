#pragma once
// The social screens other areas open, wired to the program's service
// client, realtime signals, navigation and follows: the comments sheet,
// the friends dialog and the people sheets of a profile. Each is built
// when opened. No shell is above a sheet or a dialog: a user row there
// pushes that user's page over the window, but for the friends dialog of a
// shell's profile page, which opens people in that shell. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_service.h"

namespace zevo::ui {

class DesktopNavState;

// "Комментарии" of the wall of `handle`; `onChanged` after a delete.
void openCommentsList(kit::BuildContext& ctx, std::string handle,
                      std::function<void()> onChanged = {});
// "Друзья и подписки" of the shown profile at `tab` (0 friends, 1
// followers, 2 following); `onChanged` after every change. A row picked
// there opens in `nav`, the shell of the page that opened the dialog (its
// own profile tab for the signed-in user, else its user tab); without a
// shell another user's page is pushed.
void openFriendsDialog(kit::BuildContext& ctx, DesktopNavState* nav, ProfilePageData data, int tab,
                       std::function<void()> onChanged = {});
// Another user's "Друзья" or "Подписчики" (`title` translated).
void openPeopleSheet(kit::BuildContext& ctx, std::string title, std::vector<UserSummary> people);
// Another user's "Подписки".
void openFollowingSheet(kit::BuildContext& ctx, std::vector<UserSummary> users,
                        std::vector<FollowedArtistRef> artists);

// The together sheet at `tab` (0 queue, 1 chat, 2 add a track): the landing
// without a room.
void openRoomSheet(kit::BuildContext& ctx, int tab = 0);

}  // namespace zevo::ui
