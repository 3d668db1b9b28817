#pragma once
// The feedback dialog: a bug report or an idea sent to the service with an
// optional technical attachment, the user's tickets with their statuses and
// the team's replies, and the maker's Telegram bot when one is configured.
// Signed out it offers the sign-in instead of the send. Main thread only.

#include <functional>
#include <optional>
#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class ApiClient;

struct FeedbackDialogOptions {
  std::optional<std::string> initialTab;  // "bug", "idea", "my" or "tickets"
  std::optional<long long> highlightTicketId;
  bool asSheet = false;      // shows the close button
  ApiClient* api = nullptr;  // the process's client when null
  std::function<void()> onClose;
  // Opens the account screen: the sign-in, or for a signed-in user the
  // account page (the header's account button); may be empty (neither
  // button is then shown).
  std::function<void(kit::BuildContext&)> openSignIn;
};

kit::ViewPtr feedbackDialog(FeedbackDialogOptions options);

// The account screen as a page above the dialog: signed out, the sign-in
// with "Назад", which closes itself once the user has signed in; signed
// in, the account page.
kit::ViewPtr feedbackSignInPage(ApiClient& api);

// Opens the dialog over `ctx`: a 560 px dialog, or a sheet of at most
// 540 × 740 when the window is narrow. "ticket:<id>" payloads pass the id.
// `api`: the process's client when null.
void openFeedbackView(kit::BuildContext& ctx, std::optional<std::string> initialTab = std::nullopt,
                      std::optional<long long> highlightTicketId = std::nullopt,
                      ApiClient* api = nullptr);

}  // namespace zevo::ui
