#pragma once
// The signed-in user's round avatar (the initial, the picture over it, and
// with a tap action a camera badge) and the user's label with the
// beta-tester badge. Stateless; main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/ui/text/text_style.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/service/session_user.h"

namespace zevo::ui {

// The first grapheme cluster of `label` in upper case, so that a flag or
// another composed emoji stays whole; "?" for an empty label.
std::string userInitial(std::string_view label);

struct UserAvatarOptions {
  std::optional<SessionUser> user;
  std::string baseUrl;  // the service's, for an avatar the service keeps
  double radius = 22;
  std::function<void()> onTap;  // with it: tappable, with a camera badge
};
kit::ViewPtr userAvatar(UserAvatarOptions options);

// The label (at most two lines, ellipsis, no wider than it needs) and, for
// a tester, the compact beta-tester badge after it.
kit::ViewPtr userNameLabel(const std::optional<SessionUser>& user, kit::TextStyle style);

}  // namespace zevo::ui
