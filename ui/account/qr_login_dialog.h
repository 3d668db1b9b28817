#pragma once
// Signs this device in with a device that is already signed in: the dialog
// asks the service for a short-lived code, shows it as a QR symbol of
// "VORODU:" and the code (and as text) with four confirmation digits,
// counts the code's lifetime down and polls every 2 s until the other
// device confirms (the session it hands over is installed and the dialog
// closes with true) or denies. Its two requests go straight to the
// service's address with their own client: no bearer token, no redirect,
// at most 1 MiB of answer. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class ApiClient;

inline constexpr const char* kQrPayloadPrefix = "VORODU:";

// mm:ss of a number of seconds (negative counts as 0).
std::string formatCountdown(int seconds);

class QrLoginDialog : public kit::StatefulView {
 public:
  explicit QrLoginDialog(ApiClient& api) : api(&api) {}
  ApiClient* api;  // outlives the dialog
  std::function<void(bool signedIn)> onClose;
  // Set once the dialog's route is closed by any means (it stays mounted
  // while it leaves); every answer and tick after that changes nothing.
  std::shared_ptr<const bool> closed;
  std::unique_ptr<kit::StateBase> createState() const override;
};

// Opens the dialog modally over `ctx` (a tap outside closes it).
void showQrLoginDialog(kit::BuildContext& ctx, ApiClient& api);

}  // namespace zevo::ui
