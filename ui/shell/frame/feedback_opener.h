#pragma once
// The feedback dialog's opener, installed with the settings page; while it
// is unset showFeedbackSheet shows the titled sheet. Main thread only.

#include <functional>
#include <optional>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

std::function<void(kit::BuildContext&)>& feedbackOpener();
// The same on the user's tickets, `ticket` highlighted when given; while it
// is unset showFeedbackTickets falls back to showFeedbackSheet.
std::function<void(kit::BuildContext&, std::optional<long long>)>& feedbackTicketsOpener();

}  // namespace zevo::ui
