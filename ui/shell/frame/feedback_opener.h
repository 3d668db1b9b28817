#pragma once
// The feedback dialog's opener, installed with the settings page; while it
// is unset showFeedbackSheet shows the titled sheet. Main thread only.

#include <functional>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

std::function<void(kit::BuildContext&)>& feedbackOpener();

}  // namespace zevo::ui
