#pragma once
// What the account views share: the snack bar, the dialog frame, the
// opening of outside links, the user text of a failure, and the Telegram
// code dialog. Main thread only.

#include <any>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "toolkit/async/task.h"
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
// What a failure says to the user: apiErrorMessage of an ApiException, a
// full disk in the app's words, the core's own (Russian) text of a native
// failure, another failure's own text; never a type name.
std::string shownFailureText(std::exception_ptr failure);

// The user text of a failure (failureText, or a screen's own wording).
using FailureText = std::string (*)(std::exception_ptr);

// A service call made for a view, once it is over.
template <class S, class T>
struct Settled {
  std::shared_ptr<S> view;           // empty when the view is gone: drop the outcome
  std::optional<std::string> error;  // the failure's text
  std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;  // on success
  explicit operator bool() const { return view != nullptr; }
};

// Awaits `call`, turns its failure into text, and hands back the view
// behind `weak` only while it is still mounted.
template <class S, class T>
kit::Task<Settled<S, T>> settleCall(std::weak_ptr<S> weak, kit::Task<T> call,
                                    FailureText text = failureText) {
  Settled<S, T> out;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(call);
      out.value.emplace();
    } else {
      out.value = co_await std::move(call);
    }
  } catch (...) {
    out.error = text(std::current_exception());
  }
  if (auto s = weak.lock(); s && s->mounted()) out.view = std::move(s);
  co_return out;
}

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
