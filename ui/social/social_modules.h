#pragma once
// The social subsystem in the program: the notification poll behind the
// notification set-up and the realtime client, the notifications and
// together pages, the room dialog, the room join of tapped invitations,
// and the room's part of sign-out. Installed once at start, before the
// root view is built; nothing here sends a request before a page, dialog
// or poll asks, but for presence reporting after the first frame. Main
// thread only.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// `afterFrame` runs its argument after the next frame: presence reporting
// starts with the realtime client, its first report after that frame.
void installSocialModules(std::function<void(std::function<void()>)> afterFrame = {});
// The pages, the room dialog and the room hooks (part of installSocialModules).
void installSocialPages();

// "Друзья и заявки" over `ctx` with the program's service client; a row's
// tap closes it and hands the user's handle to `openProfile` (the settings
// page's entry opens the user's profile).
void openFriendRequests(kit::BuildContext& ctx,
                        std::function<void(const std::string& handle)> openProfile);

struct RoomPanelDeps;
// The room panel's dependencies over the program's session, service
// client, favourites and search.
RoomPanelDeps roomPanelDeps();

}  // namespace zevo::ui
