#pragma once
// Facilities this platform does not offer. Each answers honestly that it is
// unavailable, so features that use them can degrade as a user expects.

#include <string>

#include "toolkit/async/task.h"
#include "toolkit/plugins/plugin_error.h"

namespace zevo::kit {

struct PushMessaging {
  static bool available() { return false; }
  // Always fails with Unavailable: there is no push service on this desktop.
  static Task<std::string> token() { throw Unavailable("push messaging"); co_return {}; }
};

struct QrScanner {
  static bool available() { return false; }
  // Always fails with Unavailable: there is no camera scanner here.
  static Task<std::string> scan() { throw Unavailable("the camera QR scanner"); co_return {}; }
};

}  // namespace zevo::kit
