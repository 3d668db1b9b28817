/*
 * Holds small helpers for building and closing social views, for matching users against a search
 * and for turning a failed call into text.
 */
#include "ui/social/social_views.h"

#include "toolkit/ui/widgets/gestures.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_views.h"
#include "ui/account/profile_data/user_summary.h"
#include "ui/base/i18n/translate.h"
#include "ui/common/matching/text_match.h"
#include "ui/service/api_exception.h"

namespace zevo::ui {

kit::ViewPtr gap(double width, double height) {
  return kit::sizedBox(width, height);
}

kit::ViewPtr tappable(std::function<void()> onTap, kit::ViewPtr child) {
  kit::Gestures tap;
  tap.behavior = kit::HitBehavior::opaque;
  tap.onTap = std::move(onTap);
  return kit::mouseRegion({.cursor = "pointer"}, kit::gestureDetector(std::move(tap), child));
}

std::string failureNotice(std::exception_ptr failure, const char* otherwise) {
  // Rethrowing is how the type behind an exception_ptr is found out; failure must not be null.
  // Exceptions other than ApiException fall through to the translated fallback.
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return apiErrorMessage(e);
  } catch (...) {
  }
  return i18n::translate(otherwise);
}

// The query is compared as given, so the caller lower-cases it first. An empty query matches every
// user.
bool userMatches(const UserSummary& user, const std::string& lowerQuery) {
  if (lowerText(user.name).find(lowerQuery) != std::string::npos) return true;
  return user.username && lowerText(*user.username).find(lowerQuery) != std::string::npos;
}

void showSocialDialog(kit::BuildContext& ctx, double maxWidth,
                      const std::function<kit::ViewPtr(std::function<void()> close)>& make) {
  // The view is made before the dialog exists, so its close function reads the handle from this
  // shared cell, filled once the dialog is shown. The close is meant for later events, not for use
  // inside make.
  auto cell = std::make_shared<DialogHandle>();
  kit::ViewPtr view = make([cell] { closeDialog(*cell); });
  kit::DialogOptions options;
  options.maxWidth = maxWidth;
  *cell = showAccountDialog(
      ctx,
      [view, maxWidth](kit::BuildContext& inner) -> kit::ViewPtr {
        return accountDialogFrame(inner, view, maxWidth);
      },
      options);
}

}  // namespace zevo::ui
