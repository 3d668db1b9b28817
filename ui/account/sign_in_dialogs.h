#pragma once
// The desktop account page's sign-in dialogs.
//
// showLoginDialog: one small form that signs in by login and password,
// creates an account ("Регистрация"), or signs in by a code mailed to the
// address ("По почте", offered when the service has e-mail sign-in). The
// switches keep what was typed; refusals show inside the dialog.
//
// showTelegramLoginDialog: signs in with Telegram (or, in link mode, links
// a Telegram account to the signed-in one) through the maker's bot: the
// bot link from the service is opened, the confirmation code shown, and
// the service asked every 2 s, one request at a time and for at most ten
// minutes, whether the bot confirmed.
//
// Both complete with true after a success (the session or the user is then
// already applied) and false when the user closed them. Main thread only.

#include <chrono>
#include <string>

#include "toolkit/async/task.h"
#include "toolkit/ui/widgets/view.h"
#include "ui/service/api_client.h"

namespace zevo::ui {

kit::Task<bool> showLoginDialog(kit::BuildContext& ctx, ApiClient& api, bool registerMode,
                                bool emailAvailable);

// How long the Telegram dialog keeps asking before it gives up.
inline constexpr auto kTelegramPollCap = std::chrono::minutes(10);
// The user text of a final Telegram status other than "ok".
std::string telegramStatusText(const std::string& status);

kit::Task<bool> showTelegramLoginDialog(kit::BuildContext& ctx, ApiClient& api, bool linkMode);

}  // namespace zevo::ui
