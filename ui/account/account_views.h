#pragma once
// What the account views share: the snack bar, the dialog frame, the
// opening of outside links, the user text of a failure, and the Telegram
// code dialog. Main thread only.

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "toolkit/ui/overlays/navigator.h"
#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

// A 4 s snack bar with `text` (already translated) over `ctx`, replacing
// the one shown; nothing when `ctx` is no longer shown.
void showAccountSnack(kit::BuildContext& ctx, const std::string& text);

// The frame of the account dialogs: the app's dialog surface and outline,
// radius 28, 22 px inside, at most `maxWidth` wide and as high as the
// content.
kit::ViewPtr accountDialogFrame(kit::BuildContext& ctx, kit::ViewPtr content, double maxWidth);

// Opens the link in an outside application; false when it could not.
bool openExternalUrl(const std::string& link);

// apiErrorMessage of an ApiException, else "Что-то пошло не так — попробуй
// ещё раз" (translated).
std::string failureText(std::exception_ptr failure);

// A dialog that was shown: closed only while it is still shown.
struct DialogHandle {
  std::weak_ptr<kit::Route> route;
  kit::NavigatorState* navigator = nullptr;  // the route's, valid while it is active
};
// Shows the dialog over `ctx`'s navigator.
DialogHandle showAccountDialog(kit::BuildContext& ctx, kit::OverlayEntry::Builder builder,
                               kit::DialogOptions options);

// The modal "Код подтверждения" dialog of a Telegram sign-in: the code
// large, the hint, a spinner and "Отмена" (which runs onCancel and closes
// it). A tap outside does not close it.
DialogHandle showTelegramCodeDialog(kit::BuildContext& ctx, std::string code,
                                    std::function<void()> onCancel);

// Removes the dialog when it is still shown.
void closeDialog(const DialogHandle& dialog, std::any result = {});

}  // namespace zevo::ui
