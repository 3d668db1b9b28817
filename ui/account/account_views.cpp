/*
 * Turns caught exceptions into user text by rethrowing them and letting the first matching handler
 * choose the words, and puts account dialogs on the navigator. showTelegramCodeDialog combines the
 * other helpers: accountDialogFrame for its surface, showAccountDialog to push it and closeDialog
 * to take it down. The handle passed between them refers to its route weakly, so keeping one does
 * not keep a dialog alive.
 */
#include "ui/account/account_views.h"

#include "toolkit/plugins/url_launcher.h"
#include "toolkit/ui/widgets/views.h"
#include "ui/account/account_form.h"
#include "ui/base/i18n/translate.h"
#include "ui/base/library_write.h"
#include "ui/base/native/native_errors.h"
#include "ui/common/controls/ring_spinner.h"
#include "ui/common/dialogs/app_dialog.h"
#include "ui/common/dialogs/dialog_palette.h"
#include "ui/service/api_exception.h"
#include "ui/shell/frame/app_snack_bar.h"
#include "ui/shell/frame/app_theme_scope.h"

namespace zevo::ui {

using kit::ViewPtr;

void showAccountSnack(kit::BuildContext& ctx, const std::string& text) {
  if (!ctx.mounted()) return;
  showAppSnackBar(ctx, text, kNoticeDuration);
}

ViewPtr accountDialogFrame(kit::BuildContext& ctx, ViewPtr content, double maxWidth) {
  return buildAppDialog(dialogPalette(themeContextOf(ctx)), std::move(content), maxWidth);
}

bool openExternalUrl(const std::string& link) {
  try {
    kit::launch_url(link);
    return true;
  } catch (...) {
    return false;
  }
}

// `failure` must not be null, since std::rethrow_exception requires a real exception. A failure
// that is not an ApiException falls out of the empty handler to the general sentence below.
std::string failureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return apiErrorMessage(e);
  } catch (...) {
  }
  return i18n::translate("Что-то пошло не так — попробуй ещё раз");
}

std::string shownFailureText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const ApiException& e) {
    return apiErrorMessage(e);
  } catch (const native::DiskFullError&) {
    // Handlers are tried from top to bottom, so this one stands ahead of the NativeError and
    // std::exception handlers, which would otherwise take any disk-full failure derived from them.
    return i18n::translate(kDiskFullText);
  } catch (const native::NativeError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  // Reached only by a thrown value outside the handlers above, such as an int; failureText
  // rethrows it and ends at its general sentence.
  return failureText(failure);
}

DialogHandle showAccountDialog(kit::BuildContext& ctx, kit::OverlayEntry::Builder builder,
                               kit::DialogOptions options) {
  DialogHandle h;
  h.navigator = kit::navigatorOf(ctx);
  h.route = kit::showDialog(ctx, std::move(builder), options);
  return h;
}

DialogHandle showTelegramCodeDialog(kit::BuildContext& ctx, std::string code,
                                    std::function<void()> onCancel) {
  // The cancel button needs the handle that showAccountDialog returns only after it has been given
  // the builder. Both therefore share this cell, filled once the call returns; a plain copy
  // captured by the builder would stay empty and close nothing.
  auto cell = std::make_shared<DialogHandle>();
  kit::DialogOptions options;
  options.barrierDismissible = false;
  options.maxWidth = 380;
  *cell = showAccountDialog(
      ctx,
      [code, onCancel, cell](kit::BuildContext& inner) -> ViewPtr {
        const AccountColors c = accountColorsOf(inner);
        kit::TextStyle big = accountText(30, 800, c.onSurface);
        big.letterSpacing = 6;
        // onCancel is optional and runs first, while the dialog has not yet been closed by this
        // button.
        auto cancel = [onCancel, cell] {
          if (onCancel) onCancel();
          closeDialog(*cell);
        };
        ViewPtr body = kit::column(
            {centredText(i18n::translate("Код подтверждения"), accountText(18, 800, c.onSurface)),
             kit::sizedBox(std::nullopt, 16), centredText(code, big),
             kit::sizedBox(std::nullopt, 12),
             centredText(i18n::translate("Нажми в боте „Да“, если там тот же код"),
                         accountText(13.5, 400, c.onSurfaceVariant)),
             kit::sizedBox(std::nullopt, 16), kit::center(ringSpinner(c.primary, 22)),
             kit::sizedBox(std::nullopt, 12),
             kit::align(kit::Alignment::centerRight(),
                        accountButton(c, {.kind = AccountButtonKind::text,
                                          .label = i18n::translate("Отмена"),
                                          .height = 38,
                                          .onTap = cancel}))},
            {.crossAxisAlignment = kit::CrossAxisAlignment::stretch,
             .mainAxisSize = kit::MainAxisSize::min});
        return accountDialogFrame(inner, body, 380);
      },
      options);
  return *cell;
}

void closeDialog(const DialogHandle& dialog, std::any result) {
  auto r = dialog.route.lock();
  // The raw navigator pointer is used only after the route proves active, because it is valid no
  // longer than that. Closing a dialog that is already gone therefore does nothing.
  if (!r || !r->isActive() || !dialog.navigator) return;
  dialog.navigator->removeRoute(r.get(), std::move(result));
}

}  // namespace zevo::ui
