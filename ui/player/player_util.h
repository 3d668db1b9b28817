#pragma once
// Small helpers shared by the controller's source files.
#include <exception>
#include <string>

#include "toolkit/async/clock.h"
#include "ui/service/text_util.h"

namespace zevo::ui::player_util {

// Now on the app clock (the virtual clock in tests).
inline kit::Duration now() { return kit::clock().now(); }

// The text of a caught failure, for log lines.
inline std::string errorText(std::exception_ptr e) { return text::failureText(e); }

}  // namespace zevo::ui::player_util
