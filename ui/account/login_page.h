#pragma once
// The full-window sign-in screen shown instead of the main shell while a
// service is configured and nobody is signed in: login and password,
// registration, an e-mail code, the password reset by e-mail, Telegram and
// the QR code confirmed from a phone, on one card. It never navigates: a
// successful call starts the session, the root view then shows the shell.
// Every failure is a 4 s snack bar. Main thread only.

#include <memory>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class ApiClient;

class LoginPage : public kit::StatefulView {
 public:
  explicit LoginPage(ApiClient& api) : api(&api) {}
  ApiClient* api;  // outlives the page
  std::unique_ptr<kit::StateBase> createState() const override;
};

kit::ViewPtr loginPage(ApiClient& api);

}  // namespace zevo::ui
