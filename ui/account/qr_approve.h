#pragma once
// The approving side of a QR sign-in: this signed-in device lets another
// device (showing the QR sign-in dialog) into the account. The user types
// or pastes the code shown there, sees which device asks, types the four
// digits it shows and confirms, or denies. This platform has no camera:
// the scan area says so and the code is always typed.
//
// QrLoginApprovePage is the full page of it (title bar "Вход по QR", back
// arrow); QrLinkLoginDialog is the desktop account page's dialog of the
// same calls, which takes a pasted link or token and can open the QR
// sign-in of this device instead. Neither sends a code that is not of the
// service's form. Main thread only.

#include <memory>
#include <string>
#include <string_view>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

// A sign-in code: 8 to 32 characters of A-Z, a-z, 0-9, "_" and "-".
bool qrCodePattern(std::string_view code);
// The token in a pasted text: what follows its first "token=" up to the
// next "&" (or the end), else the whole text; trimmed first, never decoded.
std::string extractToken(std::string_view text);

// POST "/api/auth/qr/peek" {"code"}: the service's answer ("device" names
// the asking device when it is known).
kit::Task<Json> peekQrLogin(ApiClient& api, std::string code);
// POST "/api/auth/qr/confirm" {"code", "confirm"}.
kit::Task<void> confirmQrLogin(ApiClient& api, std::string code, std::string digits);
// POST "/api/auth/qr/deny" {"code"}.
kit::Task<void> denyQrLogin(ApiClient& api, std::string code);

class QrLoginApprovePage : public kit::StatefulView {
 public:
  explicit QrLoginApprovePage(ApiClient& api) : api(&api) {}
  ApiClient* api;  // outlives the page
  std::unique_ptr<kit::StateBase> createState() const override;
};
kit::ViewPtr qrLoginApprovePage(ApiClient& api);
// Pushes the page over the window through the app's navigator; false when
// there is none yet.
bool pushQrLoginApprovePage(ApiClient& api);

class QrLinkLoginDialog : public kit::StatefulView {
 public:
  explicit QrLinkLoginDialog(ApiClient& api) : api(&api) {}
  ApiClient* api;
  std::function<void()> onClose;
  // "Показать QR-код для входа": closes the dialog, then opens the QR
  // sign-in of this device.
  std::function<void()> onShowQr;
  std::unique_ptr<kit::StateBase> createState() const override;
};
// Opens the dialog modally over `ctx` (a tap outside closes it).
void showQrLinkLoginDialog(kit::BuildContext& ctx, ApiClient& api);

}  // namespace zevo::ui
