#pragma once
// Another user's profile opened where no shell is above the caller (a
// sheet, a dialog, a page pushed over the shell): a page of its own pushed
// over the window through the root's navigator, painted first from the
// user card the caller holds. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/user_summary.h"

namespace zevo::ui {

// The pushed page of another user; the profile module installs it.
using PushedUserProfilePage = std::function<kit::ViewPtr(
    const std::string& handle, const std::optional<UserSummary>& summary)>;
PushedUserProfilePage& pushedUserProfilePage();

// Pushes the page of `handle` (an empty one takes the card's) with
// `summary` for its first paint. The signed-in user's own handle or card
// opens nothing. Without an installed page, the root's own opener.
void pushUserProfile(std::string handle, std::optional<UserSummary> summary = std::nullopt);

}  // namespace zevo::ui
