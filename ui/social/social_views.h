#pragma once
// Small pieces the social views share: an empty box, a tappable area with
// the pointer cursor, and the user text of a failed service call.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

kit::ViewPtr gap(double width, double height);
// The whole child takes the tap (opaque), under a pointer cursor.
kit::ViewPtr tappable(std::function<void()> onTap, kit::ViewPtr child);
// apiErrorMessage of an ApiException, else `otherwise` translated.
std::string failureNotice(std::exception_ptr failure, const char* otherwise);
// Whether a card's lower-cased name or username contains `lowerQuery`.
struct UserSummary;
bool userMatches(const UserSummary& user, const std::string& lowerQuery);
// Shows the view `make` gives (it gets the dialog's close) in the account
// dialog frame, at most `maxWidth` wide, over `ctx`.
void showSocialDialog(kit::BuildContext& ctx, double maxWidth,
                      const std::function<kit::ViewPtr(std::function<void()> close)>& make);

}  // namespace zevo::ui
