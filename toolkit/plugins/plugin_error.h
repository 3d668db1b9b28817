#pragma once
// The failure of a platform facility, with the library's own message.

#include <stdexcept>
#include <string>

namespace zevo::kit {

struct PluginError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A facility this platform does not offer (push messaging, camera scanner).
struct Unavailable : PluginError {
  explicit Unavailable(const std::string& what) : PluginError(what + " is unavailable on this platform") {}
};

}  // namespace zevo::kit
