#pragma once
// The card that leads to the feedback view from the settings page: a
// header, "report a bug" and "suggest an idea", and the user's tickets
// while signed in. It follows the language and the signed-in user. Main
// thread only.

#include <functional>
#include <string>

#include "toolkit/ui/widgets/view.h"

namespace zevo::ui {

class ApiClient;

// Compact under 365 px of window or above a text scale of 1.12.
bool supportCardCompact(double windowWidth, double textScale);

struct SupportCardOptions {
  ApiClient* api = nullptr;  // the process's client when null
  // Opens the feedback view with a kind ("bug", "idea", "my");
  // openFeedbackView when empty.
  std::function<void(kit::BuildContext&, const std::string& kind)> open;
};

kit::ViewPtr supportCard(SupportCardOptions options = {});

}  // namespace zevo::ui
