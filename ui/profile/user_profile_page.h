#pragma once
// Another user's profile as a page of its own, pushed over whatever is on
// screen where no shell navigation is at hand (signed out, over sheets and
// pages, from this page's people sheets and comment authors). Painted at
// once from memory or the stored answer, refreshed on profile and comment
// events, over the user's themed backdrop; every action of the profile
// view is bound here. Main thread only.

#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"
#include "ui/account/profile_data/profile_records.h"

namespace zevo::ui {

// `summary`: the card the caller holds, the first paint when nothing of
// the user is remembered (the stored answer still replaces it).
kit::ViewPtr userProfilePage(std::string handle, std::optional<UserSummary> summary = std::nullopt);

}  // namespace zevo::ui
