#pragma once
// Small helpers shared by the controller's source files.
#include <exception>
#include <string>

#include "toolkit/async/clock.h"

namespace zevo::ui::player_util {

// Now on the app clock (the virtual clock in tests).
inline kit::Duration now() { return kit::clock().now(); }

// The text of a caught failure, for log lines.
inline std::string errorText(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace zevo::ui::player_util
